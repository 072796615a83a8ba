// Any bytes given to any decoder give a value or an error: never a crash or a
// read outside the buffer (this runs under AddressSanitizer in the core build).
#include "DecodeOutcome.h"
#include "GoldenDatagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

using decode_outcome::Kind;

TEST(RandomBytes, NeverCrashAnyDecoder) {
    std::mt19937 rng(20261217);
    const Kind kinds[] = {Kind::status, Kind::flightState, Kind::airports, Kind::weather, Kind::identity};
    const char* magics[] = {"KVXS", "KVXF", "KVXA", "KVXW", "KVXI"};
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 800);
    int decoded = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length(rng)));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(rng));
        const int k = round % 5;
        // Most rounds carry the right magic and a plausible version and counts, so
        // the field readers are reached, not only the first checks.
        if (round % 4 != 0 && bytes.size() >= 20) {
            std::copy_n(magics[k], 4, bytes.begin());
            bytes[4] = static_cast<std::uint8_t>(round % 3 == 0 ? 2 : 1);
            bytes[5] = round % 7 == 0 ? 1 : 0;
            bytes[17] = 0;
            bytes[19] = 0;
            bytes[16] %= 16;
            bytes[18] %= 24;
        }
        if (decode_outcome::outcome(kinds[k], bytes) == "ok") ++decoded;
    }
    EXPECT_GT(decoded, 1000);  // the generator did reach the field readers
}

namespace {

// What a decoder must make of a golden datagram with some bits flipped: the magic
// and the version are checked before anything else, and no other field of these
// fixed layouts decides whether the datagram is whole, except the airport
// report's counts and its version (which picks the header size). None: "ok" or
// "tooShort", depending on what the flipped bits now claim.
std::optional<std::string> expectedOutcome(Kind kind, const std::vector<std::uint8_t>& golden,
                                           const std::vector<std::uint8_t>& bytes) {
    const auto changed = [&](std::size_t from, std::size_t to) {
        return !std::equal(bytes.begin() + from, bytes.begin() + to, golden.begin() + from);
    };
    if (changed(0, 4)) return "badMagic";
    if (kind == Kind::status) return "ok";  // every version is read, as far as it reaches
    if (changed(4, 6)) {
        const int version = bytes[4] | bytes[5] << 8;
        if (kind == Kind::airports && (version == 1 || version == 2)) return std::nullopt;
        return "unsupportedVersion " + std::to_string(version);
    }
    if (kind == Kind::airports && changed(16, 20)) return std::nullopt;
    return "ok";
}

}  // namespace

TEST(RandomBytes, FlippedBitsOfGoldenDatagrams) {
    std::mt19937 rng(49707);
    const std::pair<const char*, Kind> files[] = {
        {"status-v4.hex", Kind::status},
        {"flight-state-airborne.hex", Kind::flightState},
        {"airport-detail-24.hex", Kind::airports},
        {"airports-report.hex", Kind::airports},
        {"weather.hex", Kind::weather},
        {"identity.hex", Kind::identity},
    };
    for (const auto& [file, kind] : files) {
        const auto golden = goldenDatagram(file);
        ASSERT_EQ(decode_outcome::outcome(kind, golden), "ok") << file;
        std::uniform_int_distribution<std::size_t> at(0, golden.size() * 8 - 1);
        // Half the rounds aim at the header, where the checks are.
        std::uniform_int_distribution<std::size_t> headerAt(0, 20 * 8 - 1);
        for (int round = 0; round < 2000; ++round) {
            auto bytes = golden;
            for (int flips = 0; flips < 1 + round % 4; ++flips) {
                const auto bit = round % 2 == 0 ? headerAt(rng) : at(rng);
                bytes[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            }
            const std::string result = decode_outcome::outcome(kind, bytes);
            if (const auto expected = expectedOutcome(kind, golden, bytes)) {
                ASSERT_EQ(result, *expected) << file << " round " << round;
            } else {
                ASSERT_TRUE(result == "ok" || result == "tooShort") << file << " round " << round << ": " << result;
            }
        }
    }
}
