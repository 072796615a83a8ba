// Any bytes given to any decoder give a value or an error: never a crash or a
// read outside the buffer (this runs under AddressSanitizer in the core build).
#include "DecodeOutcome.h"
#include "GoldenDatagram.h"

#include <gtest/gtest.h>

#include <random>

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
        std::uniform_int_distribution<std::size_t> at(0, golden.size() * 8 - 1);
        for (int round = 0; round < 2000; ++round) {
            auto bytes = golden;
            for (int flips = 0; flips < 1 + round % 4; ++flips) {
                const auto bit = at(rng);
                bytes[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            }
            const std::string result = decode_outcome::outcome(kind, bytes);
            EXPECT_FALSE(result.empty());
        }
    }
}
