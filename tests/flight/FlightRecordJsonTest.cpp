#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "flight/FlightRecordJson.h"

namespace {

using namespace jovra;

using namespace std::chrono;
using Kind = FlightEventSnapshot::Kind;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(JOVRA_FIXTURES_DIR) + "/flight/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

WallDate at(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return sys_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s};
}

FlightRecord minimalRecord() {
    FlightRecord r;
    r.id = *Uuid::parse("0E4F8A52-9C1B-4D3A-8F6E-2B7C5D9A1E30");
    r.startedAt = at(2026, 3, 14, 9, 26, 53);
    r.simStartSec = 1200.5;
    return r;
}

TrackSample point(double t) {
    TrackSample s;
    s.simTimeSec = t;
    s.lat = 48.353782653808594;  // widened single-precision values, as the recorder stores them
    s.lon = 11.786083221435547;
    s.altFt = 1487.25;
    s.iasKt = 61.5;
    s.gsKt = 59.75;
    s.vsFpm = -180.125;
    s.hdgMagDeg = 262.5;
    return s;
}

FlightRecord fullRecord() {
    FlightRecord r = minimalRecord();
    r.endedAt = at(2026, 3, 14, 10, 30, 0);
    r.simEndSec = 4800.5;
    r.aircraftTail = "D-EJVR";
    r.aircraftICAO = "C172";
    r.departureIdent = "EDDM";
    r.arrivalIdent = "EDMO";
    r.summary.simDurationSec = 3600;
    r.summary.airborneSec = 3300;
    r.summary.maxAltFt = 5500;
    r.summary.maxVsFpm = 900;
    r.summary.minVsFpm = -1100;
    r.summary.maxIasKt = 120;
    r.summary.touchdownVsFpm = -180.125;
    r.summary.touchdownIasKt = 61.5;
    r.summary.touchdownGsKt = 59.75;
    r.summary.peakLandingG = 1.35;
    r.summary.trackSampleCount = 2;
    r.summary.hadTelemetryGap = true;
    TrackSample a = point(1200.5);
    a.aglFt = 0.5;
    a.trackTrueDeg = 265.0;
    a.onGround = false;
    TrackSample b = point(1201.5);
    b.vsPeakFpm = -220.5;
    b.vsPeakSimTimeSec = 1201.0625;
    r.track = {a, b};
    FlightEventSnapshot takeoff{Kind::takeoff, 1200.5, a, 1.02, std::nullopt};
    FlightEventSnapshot touchdown{Kind::touchdown, 4500.0, point(4500.0), 1.2, 1.35};
    r.events = {takeoff, touchdown};
    r.simPauses = std::vector<double>{1500.25, 2000.0};
    return r;
}

// Equality that treats NaN as equal to itself: two records are the same when their
// encodings are.
void expectSameEncoding(const FlightRecord& a, const FlightRecord& b) {
    EXPECT_EQ(encodeFlightRecord(a), encodeFlightRecord(b));
}

TEST(FlightRecordJson, MinimalRecordLeavesOutEveryAbsentOptionalAndRoundTrips) {
    const FlightRecord r = minimalRecord();
    const std::string json = encodeFlightRecord(r);
    for (const char* absent : {"endedAt", "simEndSec", "aircraftTail", "aircraftICAO", "departureIdent", "arrivalIdent",
                               "simPauses", "null"})
        EXPECT_EQ(json.find(absent), std::string::npos) << absent;
    EXPECT_EQ(json + "\n", fixture("minimal.json"));
    EXPECT_EQ(decodeFlightRecord(json), r);
}

TEST(FlightRecordJson, FullRecordRoundTripsExactly) {
    const FlightRecord r = fullRecord();
    const std::string json = encodeFlightRecord(r);
    EXPECT_NE(json.find("\"id\":\"0E4F8A52-9C1B-4D3A-8F6E-2B7C5D9A1E30\""), std::string::npos);
    EXPECT_NE(json.find("\"endedAt\":\"2026-03-14T10:30:00Z\""), std::string::npos);
    EXPECT_EQ(json.find('\n'), std::string::npos);
    EXPECT_EQ(decodeFlightRecord(json), r);
}

TEST(FlightRecordJson, NonFiniteNumbersAreWrittenAsStringsAndReadBack) {
    FlightRecord r = fullRecord();
    r.track[0].vsFpm = kNaN;
    r.track[0].aglFt = kInf;
    r.track[1].vsPeakFpm = -kInf;
    r.summary.maxAltFt = kNaN;
    r.simPauses = std::vector<double>{kInf};
    const std::string json = encodeFlightRecord(r);
    EXPECT_NE(json.find("\"vsFpm\":\"NaN\""), std::string::npos);
    EXPECT_NE(json.find("\"aglFt\":\"Infinity\""), std::string::npos);
    EXPECT_NE(json.find("\"vsPeakFpm\":\"-Infinity\""), std::string::npos);
    const auto back = decodeFlightRecord(json);
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::isnan(back->track[0].vsFpm));
    EXPECT_EQ(back->track[0].aglFt, kInf);
    EXPECT_EQ(back->track[1].vsPeakFpm, -kInf);
    EXPECT_EQ(back->simPauses->front(), kInf);
    expectSameEncoding(*back, r);
}

TEST(FlightRecordJson, DatesLoseTheirFractionOnWriting) {
    FlightRecord r = minimalRecord();
    r.startedAt += milliseconds{999};
    r.endedAt = at(1969, 12, 31, 23, 59, 59) + milliseconds{500};  // before 1970 the fraction still goes down
    const auto back = decodeFlightRecord(encodeFlightRecord(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->startedAt, minimalRecord().startedAt);
    EXPECT_EQ(back->endedAt, at(1969, 12, 31, 23, 59, 59));
}

TEST(FlightRecordJson, InvalidUtf8InTextsIsReplacedNotRefused) {
    FlightRecord r = minimalRecord();
    r.aircraftTail = std::string("D-\xC3\x28X\xFF", 6);
    r.departureIdent = std::string("ED\"\\\n\x01", 6);
    const auto back = decodeFlightRecord(encodeFlightRecord(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->aircraftTail, "D-\xEF\xBF\xBD(X\xEF\xBF\xBD");
    EXPECT_EQ(back->departureIdent, r.departureIdent);
}

TEST(FlightRecordJson, EveryOptionalFixtureReadsWithOffsetsUnknownKeysAndNonFiniteValues) {
    const auto r = decodeFlightRecord(fixture("every-optional.json"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id.text(), "5B1D3C8E-77AA-4C2E-9F10-A0B1C2D3E4F5");
    EXPECT_EQ(r->startedAt, at(2026, 3, 14, 9, 26, 53));
    EXPECT_EQ(r->endedAt, at(2026, 3, 14, 9, 40, 0));
    EXPECT_EQ(r->simEndSec, kInf);
    EXPECT_EQ(r->aircraftICAO, " c172 ");
    EXPECT_TRUE(std::isnan(*r->summary.airborneSec));
    EXPECT_EQ(r->summary.maxVsFpm, -kInf);
    EXPECT_EQ(r->summary.trackSampleCount, 1);
    ASSERT_EQ(r->events.size(), 1u);
    EXPECT_EQ(r->events[0].kind, Kind::touchdown);
    EXPECT_EQ(r->events[0].gLoad, kInf);
    EXPECT_TRUE(std::isnan(*r->events[0].peakGLoad));
    EXPECT_EQ(r->events[0].sample.trackTrueDeg, -kInf);
    ASSERT_EQ(r->track.size(), 1u);
    EXPECT_TRUE(std::isnan(r->track[0].altFt));
    EXPECT_EQ(r->track[0].onGround, false);
    ASSERT_TRUE(r->simPauses);
    EXPECT_EQ(r->simPauses->size(), 4u);
    EXPECT_TRUE(r->interrupted);
    // And it survives being written and read again.
    const auto again = decodeFlightRecord(encodeFlightRecord(*r));
    ASSERT_TRUE(again);
    expectSameEncoding(*again, *r);
}

TEST(FlightRecordJson, NullReadsAsAbsentForOptionalKeys) {
    std::string json = fixture("minimal.json");
    json.insert(json.rfind('}'), ",\"endedAt\":null,\"aircraftTail\":null,\"simPauses\":null");
    EXPECT_EQ(decodeFlightRecord(json), minimalRecord());

    FlightRecord withPoint = minimalRecord();
    withPoint.track = {point(1)};
    const std::string pointText = encodeFlightRecord(withPoint);
    const auto r = decodeFlightRecord(std::string(pointText).insert(
        pointText.find("\"iasKt\""), "\"aglFt\":null,\"onGround\":null,\"vsPeakFpm\":null,\"vsPeakSimTimeSec\":null,"));
    EXPECT_EQ(r, withPoint);
}

// Replaces the first occurrence of `from` in the minimal fixture.
std::string minimalWith(const std::string& from, const std::string& to) {
    std::string json = fixture("minimal.json");
    const auto at = json.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) json.replace(at, from.size(), to);
    return json;
}

TEST(FlightRecordJson, FilesFromTheEncoderReadBackAndWriteOutByteForByte) {
    // Written by the encoder: escapes, UTF-8, every non-finite string, -0, the largest
    // double, the smallest subnormal and exponent forms.
    std::string written = fixture("written-by-encoder.json");
    ASSERT_EQ(written.back(), '\n');
    written.pop_back();
    const auto r = decodeFlightRecord(written);
    ASSERT_TRUE(r);
    EXPECT_EQ(encodeFlightRecord(*r), written);
    EXPECT_EQ(r->aircraftTail, "N\xC3\xA9-\"7\"\\");
    EXPECT_EQ(r->arrivalIdent, "KPDX\t");
    EXPECT_TRUE(std::isnan(*r->summary.peakLandingG));
    EXPECT_TRUE(std::signbit(*r->events[1].peakGLoad));
    EXPECT_EQ(r->track[2].vsPeakFpm, std::numeric_limits<double>::max());
    EXPECT_EQ(r->track[2].vsPeakSimTimeSec, std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(r->track[0].lat, static_cast<double>(static_cast<float>(47.4502)));
    EXPECT_EQ(r->track[1].vsFpm, -kInf);
}

TEST(FlightRecordJson, CheckpointsReuseTrackTextOnlyWhilePointsAreWrittenAlike) {
    // Each step changes the flight between two checkpoints; each checkpoint must be the
    // text a fresh encoding gives.
    const std::vector<std::pair<const char*, std::function<void(FlightRecord&)>>> steps = {
        {"no track yet", [](FlightRecord&) {}},
        {"points added",
         [](FlightRecord& r) {
             r.track = {point(1), point(2), point(3)};
         }},
        {"nothing new", [](FlightRecord&) {}},
        {"a point with every optional",
         [](FlightRecord& r) {
             TrackSample s = point(4);
             s.aglFt = 12.5;
             s.trackTrueDeg = 265;
             s.onGround = true;
             s.vsPeakFpm = -200;
             s.vsPeakSimTimeSec = 3.5;
             r.track.push_back(s);
         }},
        {"zero", [](FlightRecord& r) { r.track[1].vsFpm = 0.0; }},
        {"zero turned negative, an equal value", [](FlightRecord& r) { r.track[1].vsFpm = -0.0; }},
        {"not a number, and another point",
         [](FlightRecord& r) {
             r.track[0].altFt = std::numeric_limits<double>::quiet_NaN();
             r.track.push_back(point(5));
         }},
        {"an optional dropped from an early point", [](FlightRecord& r) { r.track[3].onGround.reset(); }},
        {"thinned", [](FlightRecord& r) { r.track.erase(r.track.begin() + 1); }},
        {"cut short", [](FlightRecord& r) { r.track.resize(1); }},
        {"another flight", [](FlightRecord& r) { r = fullRecord(); }},
        {"emptied", [](FlightRecord& r) { r.track.clear(); }},
    };
    FlightRecord r = minimalRecord();
    EncodedTrack track;
    for (const auto& [name, change] : steps) {
        change(r);
        EXPECT_EQ(encodeFlightRecord(r, track).joined(), encodeFlightRecord(r)) << name;
    }
}

TEST(FlightRecordJson, NumberTextIgnoresTheCLocale) {
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";
    std::string written = fixture("written-by-encoder.json");
    written.pop_back();
    const auto r = decodeFlightRecord(written);
    const std::string again = r ? encodeFlightRecord(*r) : std::string();
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->simStartSec, 86412.015625);
    EXPECT_EQ(again, written);
}

TEST(FlightRecordJson, EveryFixtureKeepsItsVerdictAndRoundTrips) {
    const struct {
        const char* name;
        bool decodes;
        std::optional<std::int64_t> probedVersion;
    } cases[] = {
        {"minimal.json", true, 1},       {"every-optional.json", true, 1},        {"written-by-encoder.json", true, 1},
        {"schema2.json", true, 2},       {"schema2-other-format.json", false, 2}, {"missing-startedAt.json", false, 1},
        {"kind-landing.json", false, 1},
    };
    for (const auto& c : cases) {
        const std::string json = fixture(c.name);
        ASSERT_FALSE(json.empty()) << c.name;
        const auto r = decodeFlightRecord(json);
        EXPECT_EQ(r.has_value(), c.decodes) << c.name;
        EXPECT_EQ(probeSchemaVersion(json), c.probedVersion) << c.name;
        if (!r) continue;
        const std::string again = encodeFlightRecord(*r);
        const auto back = decodeFlightRecord(again);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(encodeFlightRecord(*back), again) << c.name;
    }
}

TEST(FlightRecordJson, TextsWithBrokenEncodingReadWithReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string written;
        std::string read;
    } cases[] = {
        {"invalid UTF-8", "D-\xFF\xC3(", "D-" + replacement + replacement + "("},
        {"lone high surrogate", "A\\ud800B", "A" + replacement + "B"},
        {"lone low surrogate at the end", "A\\uDC00", "A" + replacement},
        {"reversed pair", "\\udc00\\ud800", replacement + replacement},
        {"proper pair beside a lone one", "\\ud83d\\ude00\\ud83d", "\xF0\x9F\x98\x80" + replacement},
        {"escaped backslash before u", "\\\\ud800", "\\ud800"},
    };
    for (const auto& c : cases) {
        const auto r = decodeFlightRecord(
            minimalWith("\"simStartSec\"", "\"aircraftTail\":\"" + c.written + "\",\"simStartSec\""));
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->aircraftTail, c.read) << c.what;
    }
    // A key written with escapes is the same key; one that only looks alike is unknown.
    const auto escaped = decodeFlightRecord(minimalWith("\"simStartSec\"", "\"sim\\u0053tartSec\""));
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->simStartSec, 1200.5);
    EXPECT_FALSE(decodeFlightRecord(minimalWith("\"simStartSec\"", "\"sim\\u0053tartSec\\ud800\"")));
}

TEST(FlightRecordJson, BadDocumentsFailToDecode) {
    const struct {
        const char* what;
        std::string json;
    } cases[] = {
        {"not JSON", "flight"},
        {"empty", ""},
        {"an array", "[]"},
        {"trailing text", fixture("minimal.json") + "x"},
        {"kind landing", fixture("kind-landing.json")},
        {"no startedAt", fixture("missing-startedAt.json")},
        {"no summary",
         minimalWith(",\"summary\":{\"simDurationSec\":0,\"trackSampleCount\":0,\"hadTelemetryGap\":false}", "")},
        {"no id", minimalWith("\"id\":\"0E4F8A52-9C1B-4D3A-8F6E-2B7C5D9A1E30\",", "")},
        {"summary lacks count", minimalWith("\"trackSampleCount\":0,", "")},
        {"required null", minimalWith("\"simStartSec\":1200.5", "\"simStartSec\":null")},
        {"number as text", minimalWith("\"simStartSec\":1200.5", "\"simStartSec\":\"1200.5\"")},
        {"bool as number", minimalWith("\"interrupted\":false", "\"interrupted\":0")},
        {"optional number as text",
         minimalWith("\"simStartSec\":1200.5", "\"simStartSec\":1200.5,\"simEndSec\":\"1\"")},
        {"optional null misspelt", minimalWith("\"simStartSec\":1200.5", "\"simStartSec\":1200.5,\"simEndSec\":nul")},
        {"optional text as number", minimalWith("\"events\"", "\"aircraftTail\":7,\"events\"")},
        {"optional list as object", minimalWith("\"events\"", "\"simPauses\":{},\"events\"")},
        {"fractional count", minimalWith("\"trackSampleCount\":0", "\"trackSampleCount\":0.5")},
        {"absurd count", minimalWith("\"trackSampleCount\":0", "\"trackSampleCount\":1e300")},
        {"count beyond 64 bits", minimalWith("\"trackSampleCount\":0", "\"trackSampleCount\":9223372036854775808")},
        {"absurd version", minimalWith("\"schemaVersion\":1", "\"schemaVersion\":1e300")},
        {"number beyond double", minimalWith("\"simStartSec\":1200.5", "\"simStartSec\":1e400")},
        {"bare NaN", minimalWith("\"simStartSec\":1200.5", "\"simStartSec\":NaN")},
        {"other float text", minimalWith("\"simStartSec\":1200.5", "\"simStartSec\":\"nan\"")},
        {"bad id", minimalWith("9C1B-4D3A", "9C1B4D3A")},
        {"date with fraction", minimalWith("09:26:53Z", "09:26:53.5Z")},
        {"date without zone", minimalWith("09:26:53Z", "09:26:53")},
        {"event lacks sample", minimalWith("\"events\":[]", "\"events\":[{\"kind\":\"takeoff\",\"simTimeSec\":1}]")},
        {"trailing comma", minimalWith("\"events\":[]", "\"events\":[],")},
        {"track of numbers", minimalWith("\"track\":[]", "\"track\":[1]")},
        {"unclosed", fixture("minimal.json").substr(0, 60)},
        {"unknown value not JSON", minimalWith("\"events\"", "\"x\":[1 2],\"events\"")},
        {"unknown value misspelt", minimalWith("\"events\"", "\"x\":tru,\"events\"")},
        {"unknown object without colon", minimalWith("\"events\"", "\"x\":{\"a\" 1},\"events\"")},
        {"unknown value with bad escape", minimalWith("\"events\"", "\"x\":\"\\q\",\"events\"")},
        {"unknown number with leading zero", minimalWith("\"events\"", "\"x\":01,\"events\"")},
        {"key with bad escape", minimalWith("\"events\"", "\"\\q\":1,\"events\"")},
        {"control character in text", minimalWith("\"simStartSec\"", "\"aircraftTail\":\"a\tb\",\"simStartSec\"")},
    };
    for (const auto& c : cases) EXPECT_FALSE(decodeFlightRecord(c.json)) << c.what;
}

TEST(FlightRecordJson, AnUnknownNumberIsCheckedForItsFormOnly) {
    const std::string big(400, '9');
    for (const std::string& number :
         std::vector<std::string>{"1e309", "-2e308", "1E+400", "-0", "0.0e-0", "4.9e-400", big, "-" + big + ".5"}) {
        const auto r = decodeFlightRecord(minimalWith("\"events\"", "\"x\":" + number + ",\"events\""));
        EXPECT_TRUE(r) << number;
        EXPECT_EQ(probeSchemaVersion(minimalWith("\"schemaVersion\":1", "\"x\":" + number + ",\"schemaVersion\":2")), 2)
            << number;
    }
    for (const char* number : {"-", "1.", "1.e5", "1e", "1e+", "-01", "0x1", "1.5e3.2", "1-2", "--1", "1ee2"})
        EXPECT_FALSE(decodeFlightRecord(minimalWith("\"events\"", std::string("\"x\":") + number + ",\"events\"")))
            << number;
}

TEST(FlightRecordJson, WholeNumbersMayBeWrittenAsFloats) {
    const auto r = decodeFlightRecord(minimalWith("\"trackSampleCount\":0", "\"trackSampleCount\":1e3"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->summary.trackSampleCount, 1000);
    EXPECT_TRUE(decodeFlightRecord(minimalWith("\"schemaVersion\":1", "\"schemaVersion\":1.0")));
}

TEST(FlightRecordJson, DeeplyNestedUnknownValuesFailWithoutCrashing) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(decodeFlightRecord(minimalWith("\"schemaVersion\":1", "\"x\":" + deep + ",\"schemaVersion\":1")));
    const std::string shallow = std::string(50, '[') + std::string(50, ']');
    EXPECT_TRUE(decodeFlightRecord(minimalWith("\"schemaVersion\":1", "\"x\":" + shallow + ",\"schemaVersion\":1")));
}

TEST(FlightRecordJson, DamagedDocumentsNeverCrashTheReader) {
    // Every cut of a full document fails; seeded byte changes either fail or give a
    // record that writes and reads back. The sanitizer build runs this too.
    const std::string one = encodeFlightRecord(fullRecord());
    for (std::size_t n = 0; n < one.size(); ++n) EXPECT_FALSE(decodeFlightRecord(one.substr(0, n))) << n;
    std::uint64_t seed = 0x5EED;
    auto next = [&] { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; };
    static constexpr char kBytes[] = "\"\\{}[],:-+.eE019ntfu\x80\xFF\x00 ";
    const std::string_view bytes(kBytes, sizeof kBytes - 1);
    for (const std::string& base : {one, fixture("every-optional.json")}) {
        for (int round = 0; round < 3000; ++round) {
            std::string damaged = base;
            for (int k = 0, changes = 1 + static_cast<int>(next() >> 62); k < changes; ++k)
                damaged[(next() >> 33) % damaged.size()] = bytes[(next() >> 33) % bytes.size()];
            if (const auto r = decodeFlightRecord(damaged)) {
                EXPECT_TRUE(decodeFlightRecord(encodeFlightRecord(*r)));
            }
            probeSchemaVersion(damaged);
        }
    }
}

TEST(FlightRecordJson, SchemaProbeReadsTheVersionOfAnyObject) {
    EXPECT_EQ(probeSchemaVersion(fixture("schema2-other-format.json")), 2);
    EXPECT_EQ(probeSchemaVersion("{\"schemaVersion\":\"2\"}"), std::nullopt);
    EXPECT_EQ(probeSchemaVersion("{\"schemaVersion\":1e300}"), std::nullopt);
    EXPECT_EQ(probeSchemaVersion("{\"other\":1}"), std::nullopt);
    EXPECT_EQ(probeSchemaVersion("{\"schemaVersion\":2"), std::nullopt);
}

TEST(InternetDate, ReadsZuluAndOffsetsWithoutFractions) {
    const struct {
        const char* text;
        std::optional<WallDate> expected;
    } cases[] = {
        {"2026-03-14T09:26:53Z", at(2026, 3, 14, 9, 26, 53)},
        {"2026-03-14T11:26:53+02:00", at(2026, 3, 14, 9, 26, 53)},
        {"2026-03-14T03:56:53-05:30", at(2026, 3, 14, 9, 26, 53)},
        {"2026-01-01T00:30:00+01:00", at(2025, 12, 31, 23, 30, 0)},
        {"2024-02-29T12:00:00Z", at(2024, 2, 29, 12, 0, 0)},
        {"2026-03-14t09:26:53z", at(2026, 3, 14, 9, 26, 53)},
        {"2026-03-14T09:26:53.250Z", std::nullopt},
        {"2026-03-14T09:26:53", std::nullopt},
        {"2026-03-14 09:26:53Z", std::nullopt},
        {"2026-03-14T09:26:53+0200", std::nullopt},
        {"2026-02-29T00:00:00Z", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-03-14T24:00:00Z", std::nullopt},
        {"2026-03-14T09:60:00Z", std::nullopt},
        {"2026-03-14T09:26:53+24:00", std::nullopt},
        {"9999-12-31T23:59:59Z", std::nullopt},  // beyond what the clock holds
        {"26-03-14T09:26:53Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseInternetDate(c.text), c.expected) << c.text;
    EXPECT_EQ(formatInternetDate(at(2026, 3, 4, 5, 6, 7)), "2026-03-04T05:06:07Z");
}

TEST(Uuid, ReadsEitherCaseAndWritesUpperCase) {
    const auto id = Uuid::parse("5b1d3c8e-77aa-4c2e-9f10-a0b1c2d3e4f5");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->text(), "5B1D3C8E-77AA-4C2E-9F10-A0B1C2D3E4F5");
    EXPECT_EQ(Uuid::parse(id->text()), id);
    for (const char* bad : {"5b1d3c8e77aa4c2e9f10a0b1c2d3e4f5", "5b1d3c8e-77aa-4c2e-9f10-a0b1c2d3e4f",
                            "5b1d3c8e-77aa-4c2e-9f10-a0b1c2d3e4fg", "{5b1d3c8e-77aa-4c2e-9f10-a0b1c2d3e4f5}"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    const Uuid a = Uuid::random(), b = Uuid::random();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.text()[14], '4');
}

}  // namespace

namespace {

// The bound the store judges leftover writes by: a point at its longest must fit in it,
// or a whole flight of the recorder's would be set aside as too large.
TEST(FlightRecordJson, APointAtItsLongestFitsTheBoundOfAPointsText) {
    const double longest = -2.2250738585072014e-308;  // 24 characters, the most to_chars writes
    TrackSample point;
    for (double* v : {&point.simTimeSec, &point.lat, &point.lon, &point.altFt, &point.iasKt, &point.gsKt, &point.vsFpm,
                      &point.hdgMagDeg})
        *v = longest;
    point.aglFt = point.trackTrueDeg = point.vsPeakFpm = point.vsPeakSimTimeSec = longest;
    point.onGround = false;
    FlightRecord record = minimalRecord();
    record.track = {point};
    const std::size_t one = encodeFlightRecord(record).size();
    record.track.push_back(point);
    const std::size_t two = encodeFlightRecord(record).size();
    EXPECT_LE(two - one, kMaxTrackPointTextBytes);
    EXPECT_GT(two - one, kMaxTrackPointTextBytes - 16);  // and the bound is not far off
}

}  // namespace
