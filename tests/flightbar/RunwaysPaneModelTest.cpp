/*
 * Checks the texts and choices of the runways pane, which are made afresh from a flight snapshot
 * and the ident the user picked, if there is one. The tests change one snapshot step by step and
 * make the model again after each change, since a model already made is a separate result. They
 * cover the placeholders, the airport list, the wind column, detail replies and the spoken forms.
 */
#include "flightbar/RunwaysPaneModel.h"

#include <gtest/gtest.h>

namespace {

using namespace jovra;

FlightFeed::Snapshot withReport() {
    FlightFeed::Snapshot flight;
    AirportReport report;
    report.indexReady = true;
    report.originLatitude = 0;
    report.originLongitude = 0;
    // Numbers in the strips count places in this list: EGLL has two strips, EGLC has one with a
    // single named end, and EGKK and EGSS have none. Reordering the airports would hand the strips
    // to others.
    report.airports = {{"EGLL", 0, 0.05}, {"EGKK", 0, 0.1}, {"EGLC", 0, 0.2}, {"EGSS", 0, 0.3}};
    report.runways = {{0, "09L", "27R", 45, 0, 0.04, 0, 0.06},
                      {0, "09R", "27L", 0, 0.001, 0.04, 0.001, 0.06},
                      {2, "09", "", 30, 0, 0.19, 0, 0.21}};
    flight.airports = report;
    return flight;
}

TEST(RunwaysPaneModelTest, Placeholders) {
    FlightFeed::Snapshot flight;
    EXPECT_EQ(RunwaysPaneModel::make(flight, {}).placeholder,
              "Nearby runways appear once X-Plane and the JOVRA add-on are running.");
    flight.airports = AirportReport{};
    EXPECT_EQ(RunwaysPaneModel::make(flight, {}).placeholder, "X-Plane's airports are still loading.");
    // The flags build up on the same report: a finished scan without an index reads as a failure,
    // and a ready index then takes precedence although the scan flag stays set.
    flight.airports->scanFinished = true;
    EXPECT_EQ(RunwaysPaneModel::make(flight, {}).placeholder, "The JOVRA add-on could not read X-Plane's airports.");
    flight.airports->indexReady = true;
    EXPECT_EQ(RunwaysPaneModel::make(flight, {}).placeholder, "No airports in X-Plane's data near the aircraft.");
}

TEST(RunwaysPaneModelTest, ListsWithRunwaysFirstAndFallsBackToTheFirstAirport) {
    auto flight = withReport();
    // EGLL and EGLC lead because they have strips, and EGKK takes the third place as the nearer of
    // the other two. EGSS drops out, so the selection falls to the first entry.
    const auto m = RunwaysPaneModel::make(flight, std::string("EGSS"));  // no longer among the three
    ASSERT_FALSE(m.placeholder);
    ASSERT_EQ(m.airports.size(), 3u);
    EXPECT_EQ(m.airports[0].ident, "EGLL");
    EXPECT_EQ(m.airports[1].ident, "EGLC");
    EXPECT_EQ(m.airports[2].ident, "EGKK");
    EXPECT_TRUE(m.airports[0].selected);
    EXPECT_EQ(m.shownIdent, "EGLL");
    EXPECT_EQ(m.airports[0].bearing, "090T");
    EXPECT_EQ(m.airports[0].help, "Show EGLL's runways");
    // The elevation is a dash because no detail reply has arrived. The distance is 0.05 degrees at
    // about 60.04 NM each, or 3.0 NM.
    EXPECT_EQ(m.header, "ELEV \u2014 FT \u00B7 3.0 NM \u00B7 BRG 090T");
    ASSERT_EQ(m.rows.size(), 2u);
    EXPECT_EQ(m.rows[0].rwy, "09L / 27R");
    EXPECT_EQ(m.rows[0].hdg, "090 / 270");
    EXPECT_EQ(m.rows[0].width, "45 M");
    EXPECT_EQ(m.rows[1].width, "\u2014");
    EXPECT_EQ(m.rows[0].wind, "\u2014");  // no weather report
    EXPECT_EQ(m.windText, "\u2014");
    EXPECT_EQ(m.weatherLine, "No weather from X-Plane");

    const auto lc = RunwaysPaneModel::make(flight, std::string("EGLC"));
    EXPECT_EQ(lc.shownIdent, "EGLC");
    EXPECT_EQ(lc.rows[0].hdg, "090");
}

TEST(RunwaysPaneModelTest, WindColumnAndDetailReplies) {
    auto flight = withReport();
    flight.weather = WeatherReport{WeatherConditions{270, 12, 1013.2, 10, 15}, std::nullopt};
    auto m = RunwaysPaneModel::make(flight, {});
    EXPECT_EQ(m.rows[0].wind, "27R  H 12 \u00B7 X 0");
    EXPECT_EQ(m.rows[0].windTone, FlightBarStatus::Tone::go);
    EXPECT_EQ(m.windText, "270T/12 KT");
    EXPECT_EQ(m.weatherLine, "Q1013 \u00B7 +15\u00B0C");
    flight.weather->conditions->windSpeedKt = 0.5;
    EXPECT_EQ(RunwaysPaneModel::make(flight, {}).rows[0].wind, "CALM");

    // EGKK has no strips in the report: waiting for, then reading, its detail reply.
    m = RunwaysPaneModel::make(flight, std::string("EGKK"));
    EXPECT_EQ(m.noRunwaysMessage, "Runways appear when X-Plane answers.");
    AirportReport detail;
    detail.detail = true;
    detail.fieldElevationFt = 202;
    // Replies are keyed by ident. Once one is present, even without strips, the message changes
    // from waiting to none found.
    flight.airportDetail["EGKK"] = detail;
    m = RunwaysPaneModel::make(flight, std::string("EGKK"));
    EXPECT_EQ(m.noRunwaysMessage, "No land runways in X-Plane's data for this airport.");
    EXPECT_EQ(m.header.rfind("ELEV 202 FT \u00B7 ", 0), 0u);
    // The strip's number is 0 although EGKK is entry 1 in the report, because a reply numbers its
    // own airport 0.
    flight.airportDetail["EGKK"].runways = {{0, "08R", "26L", 45, 0, 0.09, 0, 0.11}};
    EXPECT_EQ(RunwaysPaneModel::make(flight, std::string("EGKK")).rows.size(), 1u);
}

// A screen reader reads each figure after the words the eye finds beside it.
TEST(RunwaysPaneModelTest, SpokenReadouts) {
    auto flight = withReport();
    flight.weather = WeatherReport{WeatherConditions{270, 12, 1013.2, 10, 15}, std::nullopt};
    const auto m = RunwaysPaneModel::make(flight, {});
    EXPECT_EQ(RunwaysPaneModel::spoken(m.airports[0]), "EGLL 3.0 NM 090T");
    // The length is taken from the row itself, so this checks the word order and not the figure.
    EXPECT_EQ(RunwaysPaneModel::spoken(m.rows[0]), "RWY 09L / 27R HDG \u00B0T 090 / 270 LENGTH " + m.rows[0].length +
                                                       " WIDTH 45 M WIND 27R  H 12 \u00B7 X 0");
    EXPECT_EQ(m.windSpoken(), "WIND AT AIRCRAFT 270T/12 KT Q1013 \u00B7 +15\u00B0C");
    EXPECT_EQ(m.detailSpoken(), "EGLL ELEV \u2014 FT \u00B7 3.0 NM \u00B7 BRG 090T");
}

TEST(RunwaysPaneModelTest, DistanceText) {
    // The number of decimals is chosen before rounding: 9.96 is below 10 and keeps one decimal, so
    // it reads 10.0, while 10 itself has none.
    EXPECT_EQ(RunwaysPaneModel::distanceText(9.96), "10.0 NM");
    EXPECT_EQ(RunwaysPaneModel::distanceText(10), "10 NM");
    EXPECT_EQ(RunwaysPaneModel::distanceText(0.04), "0.0 NM");
}

}  // namespace
