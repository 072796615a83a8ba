#include "flightbar/FlightInstruments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace jovra;
using Tone = FlightBarStatus::Tone;

FlightTelemetry telemetry() {
    FlightTelemetry t;
    t.iasKt = 123.4f;
    t.altFt = 4500.2f;
    t.vsFpm = 51;
    t.hdgMagDeg = -10;
    t.tasKt = 130;
    t.gsKt = 128.6f;
    t.latDeg = 51.5f;
    t.lonDeg = -0.12f;
    t.pitchDeg = 10;
    t.bankDeg = 30;
    return t;
}

TEST(FlightInstrumentsTest, ReadoutsFromTelemetryAndDashesWithout) {
    const auto on = FlightInstruments::make(telemetry(), false);
    EXPECT_EQ(on.airspeed.value, "123");
    EXPECT_EQ(on.altitude.value, "4,500");
    EXPECT_EQ(on.rail[0].value, "350");
    EXPECT_EQ(on.rail[2].value, "129");
    EXPECT_EQ(on.rail[3].value, "+51.5000");
    EXPECT_EQ(on.rail[4].value, "-0.1200");
    EXPECT_EQ(on.attitude.headingDeg, 350);
    EXPECT_EQ(on.attitude.pitch, 10);

    const auto off = FlightInstruments::make(std::nullopt, true);
    EXPECT_FALSE(off.airspeed.value);
    EXPECT_FALSE(off.rail[3].value);
    EXPECT_EQ(off.verticalSpeed.arrow, " ");
    EXPECT_EQ(off.attitude.pitch, 0);
    EXPECT_FALSE(off.attitude.headingDeg);
}

// What a screen reader reads of each card: the words beside the figure, the figure, its unit.
TEST(FlightInstrumentsTest, ReadoutsReadAsTheCardsShowThem) {
    const std::array<std::string, 8> on = {"IAS 123 KTS", "ALT 4,500 FT", "V/S +50 FPM",  "HDG 350",
                                           "TAS 130",     "GS 129",       "LAT +51.5000", "LON -0.1200"};
    EXPECT_EQ(FlightInstruments::make(telemetry(), false).readouts(), on);
    const std::array<std::string, 8> off = {"IAS \u2014 KTS", "ALT \u2014 FT", "V/S \u2014 FPM", "HDG \u2014",
                                            "TAS \u2014",     "GS \u2014",     "LAT \u2014",     "LON \u2014"};
    EXPECT_EQ(FlightInstruments::make(std::nullopt, true).readouts(), off);
}

TEST(FlightInstrumentsTest, VerticalSpeedArrowIsStrictBeyondFiftyFeetPerMinute) {
    struct Case {
        float fpm;
        const char* arrow;
        Tone tone;
    } cases[] = {
        {50, "\u2014", Tone::dim}, {51, "\u25B2", Tone::go}, {-51, "\u25BC", Tone::warn}, {-50, "\u2014", Tone::dim}};
    for (const auto& c : cases) {
        FlightTelemetry t;
        t.vsFpm = c.fpm;
        const auto vs = FlightInstruments::make(t, false).verticalSpeed;
        EXPECT_EQ(vs.arrow, c.arrow) << c.fpm;
        EXPECT_EQ(vs.arrowTone, c.tone) << c.fpm;
    }
}

TEST(FlightInstrumentsTest, StaleAfterMoreThanOneSecond) {
    FlightFeed::Snapshot flight;
    EXPECT_TRUE(FlightInstruments::isStale(flight, 10));
    flight.telemetryAt = 9;
    EXPECT_FALSE(FlightInstruments::isStale(flight, 10));
    flight.telemetryAt = 8.875;
    EXPECT_TRUE(FlightInstruments::isStale(flight, 10));
}

TEST(FlightInstrumentsTest, CardinalMarksAndBankRadius) {
    using Mark = FlightInstruments::CardinalMark;
    EXPECT_EQ(FlightInstruments::cardinalMarks(350), (std::vector<Mark>{{'N', 60}}));
    EXPECT_TRUE(FlightInstruments::cardinalMarks(45).empty());
    EXPECT_EQ(FlightInstruments::cardinalMarks(44), (std::vector<Mark>{{'N', -264}}));
    EXPECT_TRUE(FlightInstruments::cardinalMarks(std::nan("")).empty());
    EXPECT_EQ(FlightInstruments::bankRadius(200), 92);
    EXPECT_EQ(FlightInstruments::bankRadius(400), 122);
}

TEST(FlightInstrumentsTest, ShapePaths) {
    const BoxF r{0, 0, 200, 200};
    const auto ticks = FlightInstruments::bankTicks(r, 100, {10, 30});
    ASSERT_EQ(ticks.size(), 4u);
    const auto length = [](const Segment& s) { return std::hypot(s.a.x - s.b.x, s.a.y - s.b.y); };
    EXPECT_NEAR(length(ticks[0]), 7, 1e-9);
    EXPECT_NEAR(length(ticks[2]), 11, 1e-9);
    EXPECT_NEAR(ticks[1].a.x, 200 - ticks[0].a.x, 1e-9);  // mirrored

    EXPECT_EQ(FlightInstruments::bankIndex(r, 100, 1, 10, true), (Polygon{{93.5, 1}, {106.5, 1}, {100, 11}}));

    // An airspeed of 0 still has ticks below the index; higher values sit higher.
    const auto trend = FlightInstruments::trendTicks({0, 0, 24, 100}, 0, 2.4, 10);
    ASSERT_FALSE(trend.empty());
    EXPECT_GT(trend.front().a.y, 50);
    EXPECT_LT(trend.back().a.y, 50);
    EXPECT_LE(FlightInstruments::trendTicks({0, 0, 24, 1e9}, 0, 0, 1).size(), 200u);

    const auto heading = FlightInstruments::headingTicks({0, 0, 120, 20}, 0, 6);
    ASSERT_EQ(heading.size(), 5u);  // −10, −5, 0, 5, 10
    EXPECT_EQ(heading[2].b.y, 20 - 9);
    EXPECT_EQ(heading[1].b.y, 20 - 5);

    const auto v = chevron({0, 0, 17, 21});
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0], (PointF{8.5, 0}));
    EXPECT_EQ(v[1], (PointF{17, 21}));
    EXPECT_NEAR(v[2].y, 15.12, 1e-9);
    EXPECT_EQ(v[3], (PointF{0, 21}));
}

}  // namespace
