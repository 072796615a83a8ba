// Acceptance rules of the five decoders: the order of checks, flag-gated fields,
// plausibility limits and sentinels, on golden datagrams altered one way each.
#include "DecodeOutcome.h"
#include "GoldenDatagram.h"

#include "link/DatagramLayout.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

using namespace jovra;
using decode_outcome::Kind;
using Bytes = std::vector<std::uint8_t>;

namespace {

void putU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

void putF32(Bytes& b, std::size_t at, float v) {
    const auto u = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(u >> (8 * i));
}

Bytes truncated(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

struct AlteredCase {
    const char* what;
    const char* file;
    Kind kind;
    std::function<void(Bytes&)> alter;
    const char* expected;
};

}  // namespace

TEST(DecoderRules, TruncatedAndAlteredDatagrams) {
    const AlteredCase cases[] = {
        {"status: 15 bytes", "status-v4.hex", Kind::status, [](Bytes& b) { b.resize(15); }, "tooShort"},
        {"status: 16 bytes", "status-v4.hex", Kind::status, [](Bytes& b) { b.resize(16); }, "ok"},
        {"status: another magic", "status-v4.hex", Kind::status, [](Bytes& b) { b[3] = 'T'; }, "badMagic"},
        {"status: empty", "status-v4.hex", Kind::status, [](Bytes& b) { b.clear(); }, "tooShort"},
        {"status: version 9", "status-v4.hex", Kind::status, [](Bytes& b) { putU16(b, 4, 9); }, "ok"},
        {"flight state: 7 bytes", "flight-state-airborne.hex", Kind::flightState, [](Bytes& b) { b.resize(7); },
         "tooShort"},
        {"flight state: 8 bytes", "flight-state-airborne.hex", Kind::flightState, [](Bytes& b) { b.resize(8); },
         "tooShort"},
        {"flight state: 19 bytes", "flight-state-airborne.hex", Kind::flightState, [](Bytes& b) { b.resize(19); },
         "tooShort"},
        {"flight state: version 2 before length", "flight-state-airborne.hex", Kind::flightState,
         [](Bytes& b) {
             b.resize(8);
             putU16(b, 4, 2);
         },
         "unsupportedVersion 2"},
        {"flight state: bad magic before version", "flight-state-airborne.hex", Kind::flightState,
         [](Bytes& b) {
             b[0] = 'X';
             putU16(b, 4, 2);
         },
         "badMagic"},
        {"flight state: extra bytes", "flight-state-airborne.hex", Kind::flightState, [](Bytes& b) { b.resize(64); },
         "ok"},
        {"airports: 19 bytes", "airports-report.hex", Kind::airports, [](Bytes& b) { b.resize(19); }, "tooShort"},
        {"airports: one byte short of 20 + 32 + 84", "airports-report.hex", Kind::airports,
         [](Bytes& b) { b.resize(20 + 32 + 84 - 1); }, "tooShort"},
        {"airports: version 3", "airports-report.hex", Kind::airports, [](Bytes& b) { putU16(b, 4, 3); },
         "unsupportedVersion 3"},
        {"airports: version 0", "airports-report.hex", Kind::airports, [](Bytes& b) { putU16(b, 4, 0); },
         "unsupportedVersion 0"},
        {"airports: version 2 needs 22 + entries", "airports-report.hex", Kind::airports,
         [](Bytes& b) { putU16(b, 4, 2); }, "tooShort"},
        {"airports: counts far beyond the datagram", "airports-report.hex", Kind::airports,
         [](Bytes& b) {
             putU16(b, 16, 0xFFFF);
             putU16(b, 18, 0xFFFF);
         },
         "tooShort"},
        {"detail: without elevation bytes", "airport-detail-24.hex", Kind::airports, [](Bytes& b) { b.resize(708); },
         "ok"},
        {"detail: one runway byte missing", "airport-detail-24.hex", Kind::airports, [](Bytes& b) { b.resize(707); },
         "tooShort"},
        {"weather: 185 bytes", "weather.hex", Kind::weather, [](Bytes& b) { b.resize(185); }, "tooShort"},
        {"weather: version 2", "weather.hex", Kind::weather, [](Bytes& b) { putU16(b, 4, 2); }, "unsupportedVersion 2"},
        {"weather: another magic", "weather.hex", Kind::weather, [](Bytes& b) { b[3] = 'I'; }, "badMagic"},
        {"identity: 87 bytes", "identity.hex", Kind::identity, [](Bytes& b) { b.resize(87); }, "tooShort"},
        {"identity: version 0", "identity.hex", Kind::identity, [](Bytes& b) { putU16(b, 4, 0); },
         "unsupportedVersion 0"},
        {"identity: status bytes", "status-v4.hex", Kind::identity, [](Bytes&) {}, "badMagic"},
    };
    for (const auto& c : cases) {
        Bytes bytes = goldenDatagram(c.file);
        c.alter(bytes);
        EXPECT_EQ(decode_outcome::outcome(c.kind, bytes), c.expected) << c.what;
    }
}

TEST(DecoderRules, EveryTruncationOfEveryGoldenDatagramIsHandled) {
    // Decoded under the sanitizers too: no length may read outside the buffer.
    const std::pair<const char*, Kind> files[] = {
        {"status-v4.hex", Kind::status},
        {"status-v2.hex", Kind::status},
        {"flight-state-airborne.hex", Kind::flightState},
        {"airports-report.hex", Kind::airports},
        {"airport-detail-24.hex", Kind::airports},
        {"weather.hex", Kind::weather},
        {"identity.hex", Kind::identity},
    };
    for (const auto& [file, kind] : files) {
        const Bytes whole = goldenDatagram(file);
        for (std::size_t n = 0; n < whole.size(); ++n) {
            const std::string result = decode_outcome::outcome(kind, truncated(whole, n));
            EXPECT_TRUE(result == "ok" || result == "tooShort") << file << " at " << n << ": " << result;
        }
    }
}

TEST(DecoderRules, StatusTelemetryNeedsVersionLengthAndFlag) {
    const Bytes v4 = goldenDatagram("status-v4.hex");
    auto decode = [](const Bytes& b) { return StatusMessage::decode(b).value(); };

    Bytes b = v4;
    putU16(b, 16, 2);  // track flag without the telemetry flag
    EXPECT_FALSE(decode(b).telemetry);

    b = truncated(v4, 59);
    putU16(b, 4, 2);
    EXPECT_FALSE(decode(b).telemetry);

    b = truncated(v4, 79);  // version 4 with the track flag, but no room for the track
    EXPECT_TRUE(decode(b).telemetry);
    EXPECT_FALSE(decode(b).telemetry->trackTrueDeg);
    EXPECT_EQ(decode(b).appliedSeq, 4242u);

    b = truncated(v4, 75);  // echo fields need 76 bytes
    EXPECT_EQ(decode(b).appliedSeq, 0u);
    EXPECT_EQ(decode(b).appliedSendTime, 0.0);
}

TEST(DecoderRules, StatusTelemetryPlausibility) {
    const Bytes v4 = goldenDatagram("status-v4.hex");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::size_t at;
        float value;
        bool telemetry;
        bool track;
    };
    const Case cases[] = {
        {20, nan, false, false},   {56, -inf, false, false}, {40, 1e7f, true, true}, {40, 1.0000001e7f, false, false},
        {32, -2e7f, false, false}, {76, 2e7f, true, false},  {76, nan, true, false}, {76, -1e7f, true, true},
    };
    for (const auto& c : cases) {
        Bytes b = v4;
        putF32(b, c.at, c.value);
        const auto m = StatusMessage::decode(b).value();
        EXPECT_EQ(m.telemetry.has_value(), c.telemetry) << c.at << " " << c.value;
        if (m.telemetry) {
            EXPECT_EQ(m.telemetry->trackTrueDeg.has_value(), c.track) << c.at << " " << c.value;
        }
        // The rest of the message stands.
        EXPECT_TRUE(m.receiving);
        EXPECT_EQ(m.blend, 0.75f);
        EXPECT_EQ(m.appliedSeq, 4242u);
    }
}

TEST(DecoderRules, FlightStateFlagsGateEachValue) {
    Bytes b = goldenDatagram("flight-state-airborne.hex");
    struct Case {
        std::uint16_t flags;
        std::optional<bool> onGround;
        bool agl, g, time;
        std::optional<SimulatorRun> run;
    };
    const Case cases[] = {
        {0x00, std::nullopt, false, false, false, std::nullopt},
        {0x02, std::nullopt, false, false, false, std::nullopt},  // on ground without "available"
        {0x03, true, false, false, false, std::nullopt},
        {0x04, std::nullopt, true, false, false, std::nullopt},
        {0x08, std::nullopt, false, true, false, std::nullopt},
        {0x10, std::nullopt, false, false, true, std::nullopt},
        {0xC0, std::nullopt, false, false, false, std::nullopt},  // paused, replay without bit 5
        {0x60, std::nullopt, false, false, false, SimulatorRun{true, false}},
        {0xA0, std::nullopt, false, false, false, SimulatorRun{false, true}},
    };
    for (const auto& c : cases) {
        putU16(b, 6, c.flags);
        const auto s = FlightState::decode(b).value();
        EXPECT_EQ(s.onGround, c.onGround) << c.flags;
        EXPECT_EQ(s.aglFt.has_value(), c.agl) << c.flags;
        EXPECT_EQ(s.gLoad.has_value(), c.g) << c.flags;
        EXPECT_EQ(s.simTimeSec.has_value(), c.time) << c.flags;
        EXPECT_EQ(s.run, c.run) << c.flags;
    }
    // Values are taken as sent, even when not finite.
    putU16(b, 6, 0x04);
    putF32(b, 8, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isinf(*FlightState::decode(b).value().aglFt));
}

TEST(DecoderRules, AirportRunwaysAndElevation) {
    Bytes report = goldenDatagram("airports-report.hex");
    // Runway 0 points at slot 2 == the airport count: dropped, the next two still
    // read at their own positions.
    Bytes b = report;
    b[20 + 32] = 2;
    auto decoded = AirportReport::decode(b).value();
    ASSERT_EQ(decoded.runways.size(), 2u);
    EXPECT_EQ(decoded.runways[0].endA, "09R");
    EXPECT_EQ(decoded.runways[1].endA, "09");

    // The width is read unsigned.
    b = report;
    putU16(b, 20 + 32 + 2, 0x0FA0);
    EXPECT_EQ(AirportReport::decode(b).value().runways[0].widthM, 400.0);
    putU16(b, 20 + 32 + 2, 0xFFFF);
    EXPECT_EQ(AirportReport::decode(b).value().runways[0].widthM, 6553.5);

    // Identifiers: all eight bytes without a zero, two letters before zeros.
    b = report;
    for (int i = 0; i < 8; ++i) b[20 + i] = std::uint8_t('A' + i);
    b[36] = 'E', b[37] = 'G', b[38] = 0, b[39] = 'X';
    decoded = AirportReport::decode(b).value();
    EXPECT_EQ(decoded.airports[0].id, "ABCDEFGH");
    EXPECT_EQ(decoded.airports[1].id, "EG");

    const Bytes detail = goldenDatagram("airport-detail-24.hex");
    b = detail;
    putU16(b, 708, 0x8000);
    EXPECT_FALSE(AirportReport::decode(b).value().fieldElevationFt);
    putU16(b, 708, 1234);
    EXPECT_EQ(AirportReport::decode(b).value().fieldElevationFt, 1234);
    putU16(b, 708, std::uint16_t(-20));  // below sea level
    EXPECT_EQ(AirportReport::decode(b).value().fieldElevationFt, -20);
    putU16(b, 6, 3);  // trailing bytes of a report that is not a detail reply are ignored
    EXPECT_FALSE(AirportReport::decode(b).value().fieldElevationFt);

    // Version 2 carries the elevation in its header, detail or not.
    Bytes v2(22, 0);
    b = goldenDatagram("airports-scanning.hex");
    std::copy(b.begin(), b.end(), v2.begin());
    putU16(v2, 4, 2);
    putU16(v2, 20, 500);
    EXPECT_EQ(AirportReport::decode(v2).value().fieldElevationFt, 500);
    EXPECT_FALSE(AirportReport::decode(v2).value().detail);
    putU16(v2, 20, 0x8000);
    EXPECT_FALSE(AirportReport::decode(v2).value().fieldElevationFt);
}

TEST(DecoderRules, WeatherMetarNeedsText) {
    Bytes b = goldenDatagram("weather.hex");
    putU16(b, 6, 2);
    auto w = WeatherReport::decode(b).value();
    EXPECT_FALSE(w.conditions);
    ASSERT_TRUE(w.metar);

    std::fill(b.begin() + 28, b.begin() + 36, 0);  // empty station is allowed
    w = WeatherReport::decode(b).value();
    ASSERT_TRUE(w.metar);
    EXPECT_EQ(w.metar->station, "");

    std::fill(b.begin() + 36, b.end(), 0);
    EXPECT_FALSE(WeatherReport::decode(b).value().metar);

    // A text filling all 150 bytes is read whole; non-finite conditions pass.
    b = goldenDatagram("weather.hex");
    std::fill(b.begin() + 36, b.end(), 'Q');
    putF32(b, 8, std::numeric_limits<float>::quiet_NaN());
    w = WeatherReport::decode(b).value();
    EXPECT_EQ(w.metar->text, std::string(150, 'Q'));
    EXPECT_TRUE(std::isnan(w.conditions->windDirTrueDeg));
}

TEST(DecoderRules, IdentityTextsAreTrimmedOrAbsent) {
    struct Case {
        std::string field;
        std::optional<std::string> tail;
    };
    const Case cases[] = {
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"\xFF", std::nullopt},
        {"N1\xC3", std::nullopt},        // cut multi-byte sequence
        {"\xEF\xBF\xBD", std::nullopt},  // U+FFFD as sent
        {"  N172SP \t", "N172SP"},
        {"\xC2\xA0"
         "D-EXYZ\xE3\x80\x80",
         "D-EXYZ"},  // no-break space and ideographic space
        {"\xE2\x80\xA8"
         "LN\n",
         "LN"},                  // line separator and newline
        {"F-G HIJ", "F-G HIJ"},  // inner spaces stay
        {"\xC3\x85SA", "\xC3\x85SA"},
        {std::string(39, 'x'), std::string(39, 'x')},
        {std::string(40, 'y'), std::string(40, 'y')},  // no terminating zero: all 40 bytes
    };
    Bytes b = goldenDatagram("identity.hex");
    for (const auto& c : cases) {
        std::fill(b.begin() + 8, b.begin() + 48, 0);
        std::copy(c.field.begin(), c.field.end(), b.begin() + 8);
        const auto id = AircraftIdentity::decode(b).value();
        EXPECT_EQ(id.tailNumber, c.tail) << c.field;
        EXPECT_EQ(id.icaoType, "A319");
    }
    putU16(b, 6, 0);  // cleared flags leave both absent whatever the bytes
    EXPECT_EQ(AircraftIdentity::decode(b).value(), AircraftIdentity{});
}
