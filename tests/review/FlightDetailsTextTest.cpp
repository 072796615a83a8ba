#include "review/FlightDetailsFigures.h"
#include "review/FlightDetailsText.h"

#include "flight/InternetDate.h"
#include "scoring/ReviewDateFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace jovra;
namespace T = FlightDetailsText;
namespace F = FlightDetailsFigures;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

FlightDebrief debrief(double minutes) {
    FlightDebrief d;
    d.simDurationSec = minutes * 60;
    d.arrivalIdent = "LOWS";
    return d;
}

// One run of points every 2 s from 0 to 20 s, a gap from 20 to 40 s, a second run.
FlightProfile profile() {
    FlightProfile p;
    p.startT = 0;
    p.endT = 60;
    FlightProfile::Run first{0, FlightProfile::Phase::air, {}};
    for (double t = 0; t <= 20; t += 2) first.points.push_back({t, 1000 + 100 * t});
    FlightProfile::Run second{1, FlightProfile::Phase::ground, {{40, 1906}, {60, kNaN}}};
    p.runs = {first, second};
    p.gaps = {{20, 40, 3000, 1906}};
    return p;
}

TEST(FlightDetailsText, BackHelpNamesWhereTheLinkGoes) {
    EXPECT_EQ(T::backHelp("HISTORY"), "Back to Flight History");
    EXPECT_EQ(T::backHelp("REVIEW"), "Back to Pilot Review");
    EXPECT_EQ(T::backHelp("ANYTHING"), "Back to Pilot Review");
}

TEST(FlightDetailsText, RouteIdentsAndArrivalNote) {
    EXPECT_EQ(T::routeIdent(std::nullopt), (T::RouteIdent{"\u2014\u2014", false}));
    EXPECT_EQ(T::routeIdent(std::string()), (T::RouteIdent{"\u2014\u2014", true}));
    EXPECT_EQ(T::routeIdent(std::string("LOWI")), (T::RouteIdent{"LOWI", true}));

    FlightDebrief d = debrief(45);
    EXPECT_EQ(T::arrivalNote(d), std::nullopt);
    for (const auto& arrival : {std::optional<std::string>(), std::optional<std::string>("")}) {
        d.arrivalIdent = arrival;
        d.interrupted = false;
        EXPECT_EQ(T::arrivalNote(d), "Arrival airport not recorded");
        d.interrupted = true;  // an interrupted flight never reached its arrival
        EXPECT_EQ(T::arrivalNote(d), std::nullopt);
    }
}

TEST(FlightDetailsText, TimeAndDistance) {
    struct Case {
        double minutes;
        std::optional<double> nm;
        int skipped;
        const char* text;
    };
    const Case cases[] = {
        {45, std::nullopt, 2, "45 MIN"},
        {95, 12.6, 2, "1 H 35 MIN \u00b7 \u2265 13 NM"},
        {95, 1234.5, 0, "1 H 35 MIN \u00b7 1,235 NM"},
        {0.2, kNaN, 1, "0 MIN \u00b7 \u2014 NM"},
    };
    for (const auto& c : cases) {
        FlightDebrief d = debrief(c.minutes);
        d.distanceNm = c.nm;
        d.skippedSegmentCount = c.skipped;
        EXPECT_EQ(T::timeAndDistance(d), c.text) << c.minutes;
    }
}

// The two halves of the header's detail line are one text with a separator between them.
TEST(FlightDetailsText, HeaderDetailSeparatesDistanceFromTheStart) {
    const auto dates = makeIcuReviewDateFormat("en_GB", "UTC");
    FlightDebrief d = debrief(16);
    d.distanceNm = 10;
    d.startedAt = *parseInternetDate("2026-03-05T06:27:00Z");
    const WallDate now = *parseInternetDate("2026-03-05T14:00:00Z");
    const std::string started = T::startedText(d, now, *dates);
    EXPECT_EQ(started.substr(started.size() - 5), "06:27");
    EXPECT_EQ(T::headerDetail(d, now, *dates), "16 MIN \u00b7 10 NM \u00b7 " + started);
}

TEST(FlightDetailsText, BannerOnlyForIncompleteRecordings) {
    FlightDebrief d = debrief(10);
    EXPECT_EQ(T::banner(d), std::nullopt);
    d.skippedSegmentCount = 2;
    ASSERT_TRUE(T::banner(d));
    EXPECT_EQ(T::banner(d)->title, "Telemetry gap. ");
    EXPECT_EQ(T::banner(d)->notes,
              "2 track segments skipped, so distance is a lower bound. Figures reflect what was recorded.");
    d.skippedSegmentCount = 0;
    d.interrupted = true;
    d.hadTelemetryGap = true;
    ASSERT_TRUE(T::banner(d));
    EXPECT_EQ(T::banner(d)->title, "Incomplete recording. ");
    EXPECT_EQ(T::banner(d)->notes,
              "Recording ended early at 10:00 \u2014 landing not captured. The track has a telemetry gap. "
              "Figures reflect what was recorded.");
}

TEST(FlightDetailsText, ProfileCaptionFollowsTheScrub) {
    const FlightProfile p = profile();
    EXPECT_EQ(T::profileCaption(p, std::nullopt), "ALT FT IND \u00b7 SIM TIME");
    EXPECT_EQ(T::profileCaption(p, 13), "0:12 \u00b7 2,200 FT IND");   // 12 and 14 equally close: the first
    EXPECT_EQ(T::profileCaption(p, 24), "0:20 \u00b7 3,000 FT IND");   // exactly 4 s away still counts
    EXPECT_EQ(T::profileCaption(p, 30.2), "0:30 \u00b7 NO DATA");      // inside the gap
    EXPECT_EQ(T::profileCaption(p, 59), "1:00 \u00b7 \u2014 FT IND");  // an altitude that is not a number
}

TEST(FlightDetailsText, ProfileSummaryReadsTheMarkers) {
    FlightProfile p = profile();
    FlightDebrief d = debrief(30);
    EXPECT_EQ(T::profileSummary(p, d), "Indicated altitude over simulator time; one telemetry gap.");
    p.takeoff = FlightProfile::Marker{2, 1200};
    p.touchdown = FlightProfile::Marker{42, 1906};
    p.gaps.push_back(p.gaps.front());
    d.maxAltFt = 3012.6;
    d.interrupted = true;
    EXPECT_EQ(T::profileSummary(p, d),
              "Indicated altitude over simulator time; takeoff at 0:02; peak 3,013 feet indicated; "
              "touchdown at 0:42; recording ended at 30:00; 2 telemetry gaps.");
}

TEST(FlightDetailsText, ChartCaptionsShowTheEndOnlyForAnEarlyEnd) {
    FlightProfile p = profile();
    p.takeoff = FlightProfile::Marker{2, 1200};
    FlightDebrief d = debrief(1);
    EXPECT_EQ(T::chartCaptions(p, d), p.captions(std::string("T/O 0:02"), std::nullopt, std::nullopt));
    d.interrupted = true;
    EXPECT_EQ(T::chartCaptions(p, d), p.captions(std::string("T/O 0:02"), std::nullopt, std::string("ENDED 1:00")));
}

TEST(FlightDetailsText, EveryCaptionCountsFromTheFlightsStart) {
    // A 16-minute flight that began 15 minutes into the simulator's session, ended early at 10:40.
    FlightProfile p = profile();
    for (auto& run : p.runs)
        for (auto& point : run.points) point.t += 900;
    p.startT = 900;
    p.endT = 1860;
    p.originT = 900;
    p.takeoff = FlightProfile::Marker{935, 1200};
    p.touchdown = FlightProfile::Marker{1540, 1906};
    FlightDebrief d = debrief(10 + 40 / 60.0);
    d.interrupted = true;
    EXPECT_EQ(T::chartCaptions(p, d),
              p.captions(std::string("T/O 0:35"), std::string("TDN 10:40"), std::string("ENDED 10:40")));
    EXPECT_EQ(F::takeoffCaption(p), "T/O 0:35");
    EXPECT_EQ(F::landingCaption(p), "TDN 10:40");
    EXPECT_EQ(T::profileCaption(p, 912), "0:12 \u00b7 2,200 FT IND");
    EXPECT_EQ(T::profileCaption(p, 930.2), "0:30 \u00b7 NO DATA");
    EXPECT_EQ(T::profileSummary(p, d),
              "Indicated altitude over simulator time; takeoff at 0:35; touchdown at 10:40; recording ended at "
              "10:40; one telemetry gap.");
}

TEST(FlightDetailsText, ReplayButtonAndTitle) {
    FlightDebrief d = debrief(10);
    d.aircraftICAO = "C172";
    d.aircraftTail = "D-EJVR";
    EXPECT_EQ(T::replayTitle(d), "C172 \u00b7 D-EJVR \u00b7 LOWS");
    d.arrivalIdent = "";
    EXPECT_EQ(T::replayTitle(d), "C172 \u00b7 D-EJVR \u00b7 ");
    d.arrivalIdent.reset();
    d.aircraftICAO.reset();
    d.aircraftTail.reset();
    EXPECT_EQ(T::replayTitle(d), "Aircraft not recorded");

    EXPECT_EQ(T::replayButton(d).help, "Play back the end of the recording");
    EXPECT_EQ(T::replayButton(d).accessibilityHint, "Plays back the end of the recording.");
    d.touchdown = FlightMoment{};
    EXPECT_EQ(T::replayButton(d).help, "Play back the minute before touchdown and the landing");
    EXPECT_EQ(T::replayButton(d).accessibilityHint, "Plays back the minute before touchdown and the landing.");
}

}  // namespace
