#include "review/FlightDetailsFigures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace jovra;
namespace F = FlightDetailsFigures;
using Cell = F::Cell;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

FlightDebrief landed(double vsFpm) {
    FlightDebrief d;
    FlightMoment td;
    td.vsFpm = vsFpm;
    td.iasKt = 61.5;
    td.gsKt = kNaN;
    d.touchdown = td;
    return d;
}

TEST(FlightDetailsFigures, TouchdownReadoutCarriesTheSignOfTheRate) {
    const std::pair<double, const char*> cases[] = {
        {-312.4,
         "\u2212"
         "312"},
        {40.6, "+41"},
        {0, "0"},
        {-0.3,
         "\u2212"
         "0"},
        {kNaN, "\u2014"},
        {-1234.5,
         "\u2212"
         "1,235"},
    };
    for (const auto& [vs, text] : cases) {
        EXPECT_EQ(F::touchdownReadout(landed(vs)), text) << vs;
        EXPECT_EQ(F::touchdownSpoken(landed(vs)), std::string(text) + " feet per minute");
    }
}

TEST(FlightDetailsFigures, LandingAndTakeoffCellsKeepEveryCell) {
    FlightDebrief d = landed(-150);
    EXPECT_EQ(F::landingMissing(d), std::nullopt);
    EXPECT_EQ(F::landingCells(d, std::nullopt), (std::vector<Cell>{{"IAS", "62", "KT"},
                                                                   {"GS", "\u2014", ""},
                                                                   {"G", "\u2014", ""},
                                                                   {"PEAK G", "\u2014", ""},
                                                                   {"BOUNCE", "\u2014", ""}}));
    d.touchdown->gLoad = 1.256;
    d.peakLandingG = 1.5;
    EXPECT_EQ(F::landingCells(d, true)[2], (Cell{"G", "1.26", ""}));
    EXPECT_EQ(F::landingCells(d, true)[3], (Cell{"PEAK G", "1.50", ""}));
    EXPECT_EQ(F::landingCells(d, true)[4].value, "Yes");
    EXPECT_EQ(F::landingCells(d, false)[4].value, "No");

    FlightDebrief none;
    EXPECT_EQ(F::landingMissing(none), "Touchdown not detected in this recording.");
    none.interrupted = true;
    EXPECT_EQ(F::landingMissing(none), "Not recorded \u2014 the recording ended early.");
    EXPECT_EQ(F::takeoffMissing(none), "Takeoff not detected in this recording.");
    EXPECT_TRUE(F::takeoffCells(none).empty());

    FlightMoment to;
    to.iasKt = 65;
    to.gsKt = 60.5;
    to.altFt = 1906.4;
    none.takeoff = to;
    none.initialClimbVsFpm = 612;
    EXPECT_EQ(F::takeoffMissing(none), std::nullopt);
    EXPECT_EQ(F::takeoffCells(none),
              (std::vector<Cell>{
                  {"IAS", "65", "KT"}, {"GS", "61", "KT"}, {"V/S +5 S", "+612", "FPM"}, {"ALT", "1,906", "FT IND"}}));
    none.initialClimbVsFpm.reset();
    EXPECT_EQ(F::takeoffCells(none)[2], (Cell{"V/S +5 S", "\u2014", ""}));
}

TEST(FlightDetailsFigures, CaptionsNameTheMarkerTimes) {
    FlightProfile p;
    EXPECT_EQ(F::landingCaption(p), "");
    EXPECT_EQ(F::takeoffCaption(p), "");
    p.touchdown = FlightProfile::Marker{724.4, 0};
    p.takeoff = FlightProfile::Marker{35, 0};
    EXPECT_EQ(F::landingCaption(p), "TDN 12:04");
    EXPECT_EQ(F::takeoffCaption(p), "T/O 0:35");
}

TEST(FlightDetailsFigures, RatingBlockForScoredAndNotScoredFlights) {
    EXPECT_EQ(F::ratingBlock(std::nullopt), std::nullopt);

    PilotRatingDisplay notScored{PilotRatingDisplay::NotScored{PilotRatingEligibility::noTouchdown, std::nullopt}};
    EXPECT_EQ(F::ratingBlock(notScored),
              (F::RatingBlock{"NOT SCORED", std::nullopt,
                              "No touchdown was recorded. No rating yet. It starts with your first scored flight.",
                              "Not scored is not a zero: this flight does not count toward the rating."}));

    PilotRatingSnapshot snapshot;
    snapshot.rating = 73;
    snapshot.isProvisional = true;
    snapshot.eligibleCountSoFar = 2;
    EXPECT_EQ(
        F::ratingBlock(PilotRatingDisplay{PilotRatingDisplay::Scored{snapshot}}),
        (F::RatingBlock{"AFTER THIS FLIGHT", 73, "Provisional \u2014 2 of 5 scored flights so far.", std::nullopt}));
    EXPECT_EQ(F::ratingSpoken(73), "73 out of 100");
}

TEST(FlightDetailsFigures, BreakdownAddsTotalsAndTheClampNote) {
    FlightScoreBreakdown b;
    b.touchdownVsFpm = -180;
    b.touchdownScore = 100;
    b.peakLandingG = 1.2;
    b.bounced = false;
    b.landing = 100;
    b.madVsFpm = 120;
    b.approach = 95;
    b.flight = 98;
    const auto rows = F::breakdown(b);
    ASSERT_EQ(rows.landing.size(), 4u);
    EXPECT_EQ(rows.landing.back(), (F::ScoreRow{"Landing", "", "100", true}));
    EXPECT_FALSE(rows.landing.front().emphasised);
    EXPECT_EQ(rows.approach.back(), (F::ScoreRow{"Approach", "", "95", true}));
    EXPECT_EQ(rows.limitNote, std::nullopt);
    b.landingHeldAtLimit = true;
    EXPECT_EQ(F::breakdown(b).limitNote, "Landing scores are limited to 0\u2013100.");
    EXPECT_EQ(F::scoreCells(b),
              (std::vector<Cell>{{"LANDING", "100", "/ 100"}, {"APPROACH", "95", "/ 100"}, {"FLIGHT", "98", "/ 100"}}));
}

TEST(FlightDetailsFigures, LedgerAlwaysHasNineRows) {
    FlightDebrief d;
    d.simDurationSec = 754;
    const auto bare = F::ledgerRows(d);
    ASSERT_EQ(bare.size(), 9u);
    EXPECT_EQ(bare[0], (LedgerRowModel{"Duration", "12:34", "", ""}));
    for (std::size_t i = 1; i < bare.size(); ++i) {
        EXPECT_EQ(bare[i].value, "\u2014") << bare[i].label;
        EXPECT_EQ(bare[i].unit, "") << bare[i].label;
        EXPECT_EQ(bare[i].note, "") << bare[i].label;
    }

    struct Distance {
        std::optional<double> nm;
        int skipped;
        LedgerRowModel row;
    };
    const Distance distances[] = {
        {12.34, 0, {"Distance", "12.3", "NM", ""}},
        {12.34, 3, {"Distance", "\u2265 12.3", "NM", "Lower bound \u2014 3 track segments skipped"}},
        {12.34, 1, {"Distance", "\u2265 12.3", "NM", "Lower bound \u2014 1 track segment skipped"}},
        {std::nullopt, 2, {"Distance", "\u2014", "", ""}},
    };
    for (const auto& c : distances) {
        d.distanceNm = c.nm;
        d.skippedSegmentCount = c.skipped;
        EXPECT_EQ(F::ledgerRows(d)[2], c.row);
    }

    d.maxVsFpm = 840.4;
    d.minVsFpm = -1210.6;
    d.simPauseCount = 1;
    const auto rows = F::ledgerRows(d);
    EXPECT_EQ(rows[7], (LedgerRowModel{"Max climb", "+840", "FPM", ""}));
    EXPECT_EQ(rows[8], (LedgerRowModel{"Max descent",
                                       "\u2212"
                                       "1,211",
                                       "FPM", "Sim paused once; readings around it ignored"}));
}

TEST(FlightDetailsFigures, EvidenceEndsWithTheIgnoredReadings) {
    DebriefEvidence evidence;
    evidence.touchdownVsFpm = -140;
    FlightDebrief d;
    EXPECT_EQ(F::evidenceRows(d, evidence), std::vector<std::string>{"Touchdown \u2212"
                                                                     "140 FPM"});
    d.ignoredReadings = {{10, -9000, IgnoredReading::Reason::implausible}, {12, 0, IgnoredReading::Reason::dataGap}};
    EXPECT_EQ(F::evidenceRows(d, evidence).back(), "2 readings ignored (altitude didn\u2019t match, data gap)");
    EXPECT_EQ(F::evidenceToggleTitle(false), "Based on");
    EXPECT_EQ(F::evidenceToggleTitle(true), "Hide evidence");
}

TEST(FlightDetailsFigures, MetricColumnsFitSixtyFourPointsEach) {
    const std::tuple<double, int, int> cases[] = {
        {400, 5, 5}, {360, 5, 5}, {359, 5, 4}, {138, 4, 2}, {137, 4, 1}, {20, 5, 1}, {kNaN, 5, 1}, {1000, 0, 1},
    };
    for (const auto& [width, cells, columns] : cases) EXPECT_EQ(F::metricColumns(width, cells), columns) << width;
}

}  // namespace
