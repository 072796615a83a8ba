/*
 * Checks the runway geometry and wind arithmetic on hand-made reports whose answers can be worked
 * out on paper. Coordinates stay within about a degree of the equator, where degrees of latitude
 * and longitude span nearly the same distance. Strips name their airport by its position in the
 * report's list, not by ident. The tests go from picking airports and strips, through headings, to
 * wind components and their texts.
 */
#include "flightbar/RunwayMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace jovra;

AirportSite site(const char* id, double lat, double lon) { return {id, lat, lon}; }

// Width comes last here so that it can default; the aggregate takes it before the coordinates.
RunwayStrip strip(int airport, const char* a, const char* b, double aLat, double aLon, double bLat, double bLon,
                  double width = 45) {
    return {airport, a, b, width, aLat, aLon, bLat, bLon};
}

std::vector<std::string> idents(const std::vector<RunwayMath::Nearby>& list) {
    std::vector<std::string> out;
    for (const auto& n : list) out.push_back(n.ident);
    return out;
}

TEST(RunwayMathTest, NearbyListsAirportsWithRunwaysFirstStableAndLimited) {
    AirportReport report;
    // MID and FAR have strips, so they come before the closer NEAR, and the entry with an empty
    // ident is left out. Strips refer to places in this list, so inserting an airport means
    // renumbering them.
    report.airports = {site("NEAR", 0, 0.01), site("", 0, 0.001), site("FAR", 0, 0.5), site("MID", 0, 0.2),
                       site("TIE", 0, 0.2)};
    report.runways = {strip(2, "09", "27", 0, 0.49, 0, 0.51), strip(3, "18", "36", 0.01, 0.2, -0.01, 0.2),
                      strip(42, "01", "19", 0, 0, 0, 0)};  // matches no airport
    EXPECT_EQ(idents(RunwayMath::nearby(report, 10, 0, 0)), (std::vector<std::string>{"MID", "FAR", "NEAR", "TIE"}));
    EXPECT_EQ(idents(RunwayMath::nearby(report, 2, 0, 0)), (std::vector<std::string>{"MID", "FAR"}));
    EXPECT_TRUE(RunwayMath::nearby(report, 0, 0, 0).empty());
    EXPECT_TRUE(RunwayMath::nearby(report, -1, 0, 0).empty());

    const auto onAirport = RunwayMath::nearby(report, 10, 0, 0.2);
    EXPECT_EQ(onAirport[0].distanceNM, 0);
    EXPECT_EQ(onAirport[0].bearingDeg, 0);
    // The index still counts the entry without an ident, so MID keeps 3, its place in the report.
    EXPECT_EQ(onAirport[0].index, 3);
    // Due east one degree on the equator: 60.04 NM on this sphere, bearing 090.
    const auto east = RunwayMath::nearby(report, 10, 0, 0.5 - 1);
    EXPECT_NEAR(east[1].distanceNM, 60.04, 0.01);
    EXPECT_NEAR(east[1].bearingDeg, 90, 1e-9);
}

TEST(RunwayMathTest, RunwayHeadingsLengthAndNeverNegativeBearings) {
    // End B lies due north of end A, and heading A runs from A towards B. The expected length is
    // the arc in radians times the radius in metres, then feet per metre: about 3648 ft.
    const auto r = RunwayMath::runway(strip(0, "36", "18", 0, 0, 0.01, 0));
    EXPECT_NEAR(r.headingA, 0, 1e-9);
    EXPECT_NEAR(r.headingB, 180, 1e-9);
    EXPECT_NEAR(r.lengthFeet, 0.01 * M_PI / 180 * 6371008.8 * 3.280839895013123, 0.01);
    // A bearing just west of north is 359.9x, never negative, and reads 360.
    const auto w = RunwayMath::runway(strip(0, "36", "", 0, 0.00001, 0.01, 0));
    EXPECT_GT(w.headingA, 359);
    EXPECT_LT(w.headingA, 360);
    EXPECT_EQ(w.name(), "36");
    EXPECT_EQ(RunwayMath::headingsText(w), "360");
    EXPECT_EQ(r.name(), "36 / 18");
    EXPECT_EQ(RunwayMath::headingsText(r), "360 / 180");
}

TEST(RunwayMathTest, RunwaysFallBackToTheDetailReplysOwnAirport) {
    AirportReport report;
    report.airports = {site("AAA", 0, 0), site("BBB", 1, 1)};
    report.runways = {strip(0, "09", "27", 0, 0, 0, 0.01)};
    AirportReport detail;
    detail.detail = true;
    detail.runways = {strip(0, "18", "36", 1, 1, 0.99, 1), strip(1, "04", "22", 1, 1, 1.01, 1.01)};
    EXPECT_EQ(RunwayMath::runways(0, report, &detail).size(), 1u);
    EXPECT_EQ(RunwayMath::runways(0, report, &detail)[0].endA, "09");
    const auto fromDetail = RunwayMath::runways(1, report, &detail);
    // Airport 1 has no strip in the report, so the detail is read. There, number 0 means the
    // airport asked about, which is why 04/22, numbered 1, is dropped.
    ASSERT_EQ(fromDetail.size(), 1u);
    EXPECT_EQ(fromDetail[0].endA, "18");
    EXPECT_TRUE(RunwayMath::runways(1, report, nullptr).empty());
}

TEST(RunwayMathTest, BestEndAndComponentTexts) {
    RunwayMath::Runway r{"09", "27", 90, 270, 8000, 45};
    struct Case {
        double dir, speed;
        const char* text;
    } cases[] = {
        {180, 10, "09  H 0 \u00B7 X 10R"},  // equal headwinds pick end A
        {270, 12, "27  H 12 \u00B7 X 0"},
        {90, 5, "09  H 5 \u00B7 X 0"},
    };
    for (const auto& c : cases) {
        // Wind from 180 at 10 kt crosses heading 090 at a right angle: 10 cos 90 gives no headwind
        // and 10 sin 90 gives 10 from the right.
        const auto end = RunwayMath::bestEnd(r, c.dir, c.speed);
        EXPECT_EQ(RunwayMath::componentsText(end.end, end.headwindKt, end.crosswindKt), c.text) << c.dir;
    }
    // An empty end B is no candidate, even when the wind favours it, so the headwind may be
    // negative.
    RunwayMath::Runway single{"09", "", 90, 270, 8000, 45};
    EXPECT_EQ(RunwayMath::bestEnd(single, 270, 10).end, "09");
    EXPECT_NEAR(RunwayMath::bestEnd(single, 270, 10).headwindKt, -10, 1e-9);

    // The letters follow the rounded figure: -0.4 becomes 0 and loses its T or L, while -0.5
    // rounds away from zero to T 1.
    EXPECT_EQ(RunwayMath::componentsText("27", -0.4, -0.4), "27  H 0 \u00B7 X 0");
    EXPECT_EQ(RunwayMath::componentsText("27", -0.5, 0.5), "27  T 1 \u00B7 X 1R");
    EXPECT_EQ(RunwayMath::componentsText("27", 12.4, -3.5), "27  H 12 \u00B7 X 4L");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RunwayMath::componentsText("27", inf, 0), "27  \u2014");
    EXPECT_EQ(RunwayMath::componentsText("27", std::nan(""), 1), "27  \u2014");
}

TEST(RunwayMathTest, WindAtTheAircraft) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // North reads 360, not 0, and 0.99 kt is calm because the limit applies before rounding.
    struct Case {
        std::optional<WeatherConditions> c;
        const char* text;
    } cases[] = {
        {std::nullopt, "\u2014"},
        {WeatherConditions{270, 12}, "270T/12 KT"},
        {WeatherConditions{0, 1}, "360T/1 KT"},
        {WeatherConditions{270, 0.99}, "CALM"},
        {WeatherConditions{270, nan}, "CALM"},
        {WeatherConditions{270, inf}, "\u2014"},
        {WeatherConditions{nan, 12}, "\u2014"},
    };
    for (const auto& c : cases) EXPECT_EQ(aircraftWindText(c.c), c.text);
}

}  // namespace
