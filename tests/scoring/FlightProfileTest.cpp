/*
 * Checks the altitude profile of a flight: the runs and gaps to draw, the vertical bounds and
 * gridlines, the markers, the captions and the search for the point nearest to a time. profileOf
 * sends a record through FlightDebrief::make and FlightProfile::make, in that order, because the
 * profile takes the debrief as input. The caption test fills in a profile by hand instead, since
 * captions depend on a few times alone.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ScoringFixtures.h"
#include "scoring/FlightProfile.h"

namespace jovra {
namespace {

using fixture::event;
using fixture::Kind;
using fixture::point;
using Anchor = FlightProfile::Caption::Anchor;
using Tone = FlightProfile::Caption::Tone;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

FlightProfile profileOf(const FlightRecord& r) { return FlightProfile::make(r, FlightDebrief::make(r)); }

TEST(FlightProfile, TooLittleTrackGivesTheEmptyProfile) {
    // The third track has three samples but one usable, as the others lack an altitude or a time.
    // A profile needs at least two.
    for (const auto& track : {std::vector<TrackSample>{}, std::vector<TrackSample>{point(0, 100, 0)},
                              std::vector<TrackSample>{point(0, kNaN, 0), point(kNaN, 100, 0), point(3, 100, 0)}}) {
        const FlightProfile p = profileOf(fixture::record(track));
        EXPECT_EQ(p, FlightProfile{});
        EXPECT_EQ(p.upperFt, 1000);
        EXPECT_TRUE(p.captions("Takeoff", "Touchdown", "End").empty());
        EXPECT_FALSE(p.nearestPoint(0, 100));
    }
}

TEST(FlightProfile, RunsSplitAtTakeoffTouchdownAndGaps) {
    // Ground 0–2, takeoff at 2, air until the touchdown at 6, ground to 8, then 3.5 s on.
    std::vector<TrackSample> track;
    // The altitude is 500 + 10 × t, which gives the expected heights: 580 at 8 s and 615 at 11.5
    // s.
    for (double t : {0.0, 1.0, 2.0, 3.0, 6.0, 7.0, 8.0, 11.5}) track.push_back(point(t, 500 + t * 10, 0));
    const FlightRecord r =
        fixture::record(track, {event(Kind::takeoff, point(2, 520, 0)), event(Kind::touchdown, point(6, 560, 0))});
    const FlightProfile p = profileOf(r);
    ASSERT_EQ(p.runs.size(), 4u);
    using Ph = FlightProfile::Phase;
    // The points at 2 s and 6 s belong to both neighbouring runs, so the line stays joined where
    // the phase changes. At a gap nothing is shared: one run ends at 8 s and the next starts at
    // 11.5 s, even though both are on the ground.
    const std::vector<std::pair<Ph, std::vector<double>>> expected{
        {Ph::ground, {0, 1, 2}}, {Ph::air, {2, 3, 6}}, {Ph::ground, {6, 7, 8}}, {Ph::ground, {11.5}}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(p.runs[i].id, static_cast<int>(i));
        EXPECT_EQ(p.runs[i].phase, expected[i].first);
        std::vector<double> times;
        for (const auto& pt : p.runs[i].points) times.push_back(pt.t);
        EXPECT_EQ(times, expected[i].second) << i;
    }
    EXPECT_EQ(p.gaps, (std::vector<FlightProfile::Gap>{{8, 11.5, 580, 615}}));  // 3 s from 3 to 6 is no gap
    EXPECT_EQ(p.takeoff, (FlightProfile::Marker{2, 520}));
    EXPECT_EQ(p.touchdown, (FlightProfile::Marker{6, 560}));
    EXPECT_EQ(p.peak, (FlightProfile::Marker{11.5, 615}));
    EXPECT_FALSE(p.interruptedEnd);
    EXPECT_EQ(p.startT, 0);
    EXPECT_EQ(p.endT, 11.5);

    // A step back in time is a gap too.
    const FlightProfile back = profileOf(fixture::record({point(5, 100, 0), point(4, 100, 0)}));
    EXPECT_EQ(back.gaps.size(), 1u);
    EXPECT_EQ(back.runs.size(), 2u);
    // The end is set to one second after the start, 5 + 1, so that the time range has a positive
    // width.
    EXPECT_EQ(back.endT, 6);  // the last time is not after the first
}

TEST(FlightProfile, BoundsGridlinesAndMarkers) {
    FlightRecord r = fixture::record({point(0, 5, 0), point(1, 2500, 0), point(2, 2500, 0)});
    r.interrupted = true;
    FlightProfile p = profileOf(r);
    EXPECT_EQ(p.lowerFt, -1000);
    EXPECT_EQ(p.upperFt, 3200);
    EXPECT_EQ(p.gridlinesFt, (std::vector<double>{0, 2000}));
    EXPECT_EQ(p.peak, (FlightProfile::Marker{1, 2500}));  // the earlier of equal highs
    EXPECT_EQ(p.interruptedEnd, (FlightProfile::Marker{2, 2500}));

    p = profileOf(fixture::record({point(0, 1200, 0), point(1, 1300, 0)}));
    EXPECT_EQ(p.lowerFt, 1000);
    EXPECT_EQ(p.upperFt, 2000);
    EXPECT_TRUE(p.gridlinesFt.empty());

    // Two samples at the same time also get a range of one second, from 7 to 8.
    r = fixture::record({point(7, 1200, 0), point(7, 1300, 0)});
    r.simStartSec = 5;  // the recording began before its first usable sample
    p = profileOf(r);
    EXPECT_EQ(p.startT, 7);
    EXPECT_EQ(p.endT, 8);
    EXPECT_EQ(p.originT, 5);
    // Elapsed time counts from the start of the recording at 5 s, not from the first point at 7 s.
    EXPECT_EQ(p.elapsed(7), 2);

    // Altitudes so large that the rounded bounds overflow fall back to ±500 around them.
    p = profileOf(fixture::record({point(0, -1.7e308, 0), point(1, 1.7e308, 0)}));
    EXPECT_TRUE(p.lowerFt < p.upperFt);
}

TEST(FlightProfile, CaptionsMergeWhenClose) {
    FlightProfile p;
    p.startT = 0;
    p.endT = 100;
    p.takeoff = FlightProfile::Marker{5, 0};
    p.touchdown = FlightProfile::Marker{95, 0};
    // Positions are fractions of the time range: takeoff at 0.05, touchdown at 0.95. The end has
    // no marker yet, and its caption is close enough to join the touchdown. The merged caption
    // sits where the group starts and has the warning tone.
    auto captions = p.captions("Takeoff", "Touchdown", "End");
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0], (FlightProfile::Caption{"Takeoff", 0.05, Anchor::leading, Tone::normal}));
    EXPECT_EQ(captions[1], (FlightProfile::Caption{"Touchdown \u00b7 End", 0.95, Anchor::trailing, Tone::warning}));

    p.touchdown = FlightProfile::Marker{70, 0};
    // The end caption now belongs to this marker at 0.8, which is 0.1 from the touchdown. At the
    // end of the range, 0.3 away, it would have stayed separate.
    p.interruptedEnd = FlightProfile::Marker{80, 0};
    captions = p.captions(std::nullopt, "Touchdown", "End");
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].anchor, Anchor::trailing);  // merged at 0.7
    captions = p.captions(std::nullopt, "Touchdown", std::nullopt);
    EXPECT_EQ(captions[0].anchor, Anchor::center);  // alone at 0.7

    // A chain merges only while each stays within 0.22 of the group's start.
    p.takeoff = FlightProfile::Marker{50, 0};
    // Takeoff at 0.5 and touchdown at 0.7 are 0.2 apart and merge. The end at 0.8 is near the
    // touchdown but 0.3 from the group's start, so it begins a new caption.
    captions = p.captions("Takeoff", "Touchdown", "End");
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0].text, "Takeoff \u00b7 Touchdown");
    EXPECT_EQ(captions[1].text, "End");
}

TEST(FlightProfile, NearestPoint) {
    const FlightProfile p = profileOf(fixture::record({point(0, 100, 0), point(2, 200, 0), point(4, 300, 0)}));
    // The second argument is the largest distance in seconds, itself included: with 4, a time of 8
    // still finds the point at 4, but 8.5 does not. With 0 the time must match exactly.
    EXPECT_EQ(p.nearestPoint(2, 0), (FlightProfile::Point{2, 200}));
    EXPECT_FALSE(p.nearestPoint(2.5, 0));
    EXPECT_EQ(p.nearestPoint(1, 4), (FlightProfile::Point{0, 100}));  // equally near: the first
    EXPECT_EQ(p.nearestPoint(8, 4), (FlightProfile::Point{4, 300}));
    EXPECT_FALSE(p.nearestPoint(8.5, 4));
    EXPECT_FALSE(p.nearestPoint(kNaN, 4));
}

}  // namespace
}  // namespace jovra
