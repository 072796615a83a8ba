/*
 * Reads numbers and text out of a datagram at given offsets. Number readers go through one
 * bounds-checked little-endian loop and then reinterpret the bits. Text readers build on each
 * other: fixedText() cuts a field at its first zero byte and decodes it, and identityText()
 * rejects or trims what that yields. Trimming depends on the decoding having left valid UTF-8.
 */
#include "link/DatagramReader.h"

#include "sys/text/Utf8Sequence.h"

#include <bit>
#include <string_view>

namespace jovra::wire {

namespace {

// Compares by subtraction because at + width could wrap around for a huge `at`; the first test
// keeps the subtraction from going below zero.
bool fits(Bytes data, std::size_t at, std::size_t width) { return at <= data.size() && width <= data.size() - at; }

std::uint64_t readLittleEndian(Bytes data, std::size_t at, std::size_t width) {
    if (!fits(data, at, width)) return 0;
    std::uint64_t value = 0;
    // The lowest byte comes first: 0x34 0x12 gives 0x34 | 0x12 << 8 = 0x1234. Widening before the
    // shift lets bytes 4 to 7 land in the upper half.
    for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t(data[at + i]) << (8 * i);
    return value;
}

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// Code points of Unicode white space and line separators.
bool isWhiteSpace(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
    }
}

// Decodes the code point of a valid UTF-8 sequence starting at `text[i]` and
// returns its length.
std::size_t codePointAt(std::string_view text, std::size_t i, char32_t& c) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length, and its remaining bits start the value: 0xC3 0xA9 has n = 2
    // and c = 0x03 << 6 | 0x29 = 0xE9. Continuation bytes are not checked here.
    std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return n;
}

}  // namespace

std::uint16_t readUInt16(Bytes data, std::size_t at) {
    return static_cast<std::uint16_t>(readLittleEndian(data, at, 2));
}
std::int16_t readInt16(Bytes data, std::size_t at) { return static_cast<std::int16_t>(readUInt16(data, at)); }
std::uint32_t readUInt32(Bytes data, std::size_t at) {
    return static_cast<std::uint32_t>(readLittleEndian(data, at, 4));
}
float readFloat(Bytes data, std::size_t at) { return std::bit_cast<float>(readUInt32(data, at)); }
double readDouble(Bytes data, std::size_t at) { return std::bit_cast<double>(readLittleEndian(data, at, 8)); }

std::vector<float> readFloats(Bytes data, std::size_t from, std::size_t through, std::size_t by) {
    std::vector<float> values;
    // A step of zero would never get past `through`.
    if (by == 0) return values;
    for (std::size_t at = from; at <= through; at += by) values.push_back(readFloat(data, at));
    return values;
}

std::string decodeUtf8Lossy(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Utf8Sequence sequence = Utf8Sequence::at({reinterpret_cast<const char*>(&bytes[i]), bytes.size() - i});
        if (sequence.whole) {
            out.append(reinterpret_cast<const char*>(&bytes[i]), sequence.length);
            i += sequence.length;
        } else {
            // One replacement for the longest start of a sequence that could have
            // been valid (at least the lead byte).
            out.append(replacementCharacter);
            // Must move on by at least one byte, or a length of 0 would repeat the same position
            // forever.
            i += sequence.length == 0 ? 1 : sequence.length;
        }
    }
    return out;
}

std::string fixedText(Bytes data, std::size_t at, std::size_t width) {
    // The whole field has to fit; a partly present one reads as empty.
    if (!fits(data, at, width)) return {};
    auto field = data.subspan(at, width);
    std::size_t end = 0;
    while (end < field.size() && field[end] != 0) ++end;
    return decodeUtf8Lossy(field.first(end));
}

std::optional<std::string> identityText(Bytes data, std::size_t at) {
    const std::string text = fixedText(data, at, 40);
    if (text.find(replacementCharacter) != std::string::npos) return std::nullopt;
    // Trim whole code points: the text is valid UTF-8 here.
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last non-space code point
    bool seenText = false;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t n = codePointAt(text, i, c);
        if (!isWhiteSpace(c)) {
            if (!seenText) begin = i;
            seenText = true;
            // Moves with each non-space code point, so inner spaces survive: " N 1 " ends with
            // begin = 1 and end = 4, giving "N 1".
            end = i + n;
        }
        i += n;
    }
    if (!seenText) return std::nullopt;
    return text.substr(begin, end - begin);
}

}  // namespace jovra::wire
