/*
 * Converts 16-byte ids to and from their 36-character text, makes random ones and hashes them. The
 * bytes stay in the order the text shows them, so parse and text mirror each other; parse takes
 * hex digits of either case, text writes capitals.
 */
#include "flight/Uuid.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

namespace jovra {

namespace {

constexpr bool isHyphenAt(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid id;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < 36;) {
        if (isHyphenAt(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        // The groups between hyphens have even lengths (8, 4, 4, 4, 12), so i + 1 stays inside the
        // text and the 32 digits fill exactly 16 bytes.
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        id.bytes[byte++] = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return id;
}

Uuid Uuid::random() {
    Uuid id;
    std::size_t filled = 0;
    while (filled < id.bytes.size()) {
        // May deliver fewer bytes than asked or be interrupted by a signal, hence the loop.
        const ssize_t n = ::getrandom(id.bytes.data() + filled, id.bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    if (filled < id.bytes.size()) {
        // No kernel generator (a very old kernel or a strict sandbox): the clock and a
        // process-wide counter still keep ids apart; this must never fail or throw.
        static std::atomic<std::uint64_t> counter{0};
        // The counter gives two calls within one clock tick different seeds. All 16 bytes are then
        // rewritten, including those already filled.
        std::mt19937_64 generator(
            static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
            (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL));
        for (std::size_t i = 0; i < 16; i += 8) {
            const std::uint64_t word = generator();
            std::memcpy(id.bytes.data() + i, &word, 8);
        }
    }
    // Marks version 4 in the high half of byte 6 (0xAB becomes 0x4B) and the variant in the top
    // two bits of byte 8 (0xFF becomes 0xBF).
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
    return id;
}

std::string Uuid::text() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace jovra

std::size_t std::hash<jovra::Uuid>::operator()(const jovra::Uuid& id) const noexcept {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, id.bytes.data(), 8);
    std::memcpy(&b, id.bytes.data() + 8, 8);
    // Without the multiplication, ids with equal halves would all hash to 0 and swapped halves
    // would collide.
    return static_cast<std::size_t>(a ^ (b * 0x9E3779B97F4A7C15ULL));
}
