/*
 * Checks how a replay of the landing is cut out of a recording, queried at a given time and played
 * by a clock. Tracks from landingTrack go through ApproachReplay::make with an optional touchdown
 * time, and the tests read the window, anchor, runs and fix from the optional result. Small
 * hand-made tracks serve the queries by time and the region around a set of positions. ReplayClock
 * is exercised by itself: the caller passes in the current reading, so no real time has to pass.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ScoringFixtures.h"
#include "scoring/ApproachReplay.h"

namespace jovra {
namespace {

using fixture::event;
using fixture::Kind;
using fixture::point;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 1 Hz from `from` to `to`, on the ground from 100 s, slowing by 2.4 kt a second from
// 100 kt so that 40 kt is reached at 125 s.
FlightRecord landingTrack(double from = 0, double to = 200) {
    std::vector<TrackSample> track;
    for (double t = from; t <= to; t += 1) {
        TrackSample s = point(t, 500, 0, t >= 100);
        s.iasKt = t < 100 ? 100 : std::max(0.0, 100 - (t - 100) * 2.4);
        track.push_back(s);
    }
    return fixture::record(track,
                           {event(Kind::touchdown, track[static_cast<std::size_t>(std::min(100.0, to) - from)])});
}

TEST(ApproachReplay, WindowAroundTheTouchdown) {
    const auto r = ApproachReplay::make(landingTrack(), 100);
    ASSERT_TRUE(r);
    // The window opens 60 s before the touchdown and closes where the speed has come down to 40
    // kt: 100 − 25 × 2.4 at 125 s.
    EXPECT_EQ(r->startT, 40);
    EXPECT_EQ(r->endT, 125);
    EXPECT_EQ(r->anchor, ApproachReplay::Anchor::touchdown);
    EXPECT_EQ(r->touchdownT, 100);
    EXPECT_FALSE(r->startsLate);
    EXPECT_FALSE(r->reachesRecordingEnd);
    EXPECT_FALSE(r->touchdownOutsideTrack);
    ASSERT_TRUE(r->touchdownFix);
    EXPECT_EQ(r->touchdownFix->simTimeSec, 100);
    EXPECT_EQ(r->runs.size(), 1u);
    EXPECT_EQ(r->flightRuns.size(), 1u);
    // Samples 0 to 200: the flight runs span the whole recording, not just the window from 40 to
    // 125 s.
    EXPECT_EQ(r->flightRuns[0].size(), 201u);

    // A takeoff at 120 s ends the window before the aircraft is slow.
    FlightRecord goAround = landingTrack();
    // The speed is still 52 kt at 120 s, so it is the takeoff that sets this end.
    goAround.events.push_back(event(Kind::takeoff, point(120, 500, 0)));
    EXPECT_EQ(ApproachReplay::make(goAround, 100)->endT, 120);
}

TEST(ApproachReplay, FallsBackToTheEndOfTheRecording) {
    const FlightRecord r = landingTrack();
    const auto none = ApproachReplay::make(r, std::nullopt);
    ASSERT_TRUE(none);
    // Without a touchdown time the window is the last 60 s of the track.
    EXPECT_EQ(none->startT, 140);
    EXPECT_EQ(none->endT, 200);
    EXPECT_EQ(none->anchor, ApproachReplay::Anchor::endOfRecording);
    EXPECT_FALSE(none->touchdownOutsideTrack);
    EXPECT_FALSE(none->touchdownFix);
    EXPECT_TRUE(none->reachesRecordingEnd);

    // Ten seconds past the last sample is too far: the result is the same window as without a
    // touchdown, but flagged. Three seconds past, as below, is still accepted.
    const auto outside = ApproachReplay::make(r, 210);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->startT, 140);
    EXPECT_TRUE(outside->touchdownOutsideTrack);
    EXPECT_FALSE(outside->touchdownT);

    const auto justAfter = ApproachReplay::make(r, 203);
    EXPECT_EQ(justAfter->anchor, ApproachReplay::Anchor::touchdown);
    EXPECT_EQ(justAfter->touchdownFix->simTimeSec, 200);  // no such touchdown event: the last sample before it
}

TEST(ApproachReplay, LateStart) {
    // The window should open at 40 s. A track starting at 50 s is reported as late, while one
    // second of delay is tolerated.
    EXPECT_TRUE(ApproachReplay::make(landingTrack(50), 100)->startsLate);
    EXPECT_FALSE(ApproachReplay::make(landingTrack(41), 100)->startsLate);
}

TEST(ApproachReplay, PreparationDropsBadSamplesAndKeepsTheTrackSampleAtTheTouchdown) {
    FlightRecord r = landingTrack(90, 110);
    // A latitude beyond 90° and a speed that is not a number cost one sample each, so the 21
    // samples from 90 to 110 s become 19. Adding the event's copy beside the track sample would
    // give 20.
    r.track[1].lat = 91;
    r.track[2].iasKt = kNaN;
    r.events[0].sample.altFt = 9999;  // the event's copy at 100 s loses to the track sample
    const auto replay = ApproachReplay::make(r, 100);
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->samples.size(), 19u);
    EXPECT_EQ(replay->touchdownFix->altFt, 9999);  // the fix is the event's own sample
    for (const auto& s : replay->samples) EXPECT_NE(s.altFt, 9999);

    EXPECT_FALSE(ApproachReplay::make(fixture::record({point(0, 0, 0)}), std::nullopt));
}

TEST(ApproachReplay, GapsStateAndPosition) {
    FlightRecord r = fixture::record({point(10, 500, 0), point(15, 500, 0), point(16, 500, 0)});
    const auto replay = ApproachReplay::make(r, std::nullopt);
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->gaps, (std::vector<TimeRange>{{10, 15}}));
    EXPECT_EQ(replay->runs.size(), 2u);
    // A sample stands for the state up to 1.5 s after its time; inside a gap there is then no
    // sample to show.
    EXPECT_EQ(replay->state(11.5).sample->simTimeSec, 10);
    EXPECT_FALSE(replay->state(11.6).sample);
    // A time that is not a number falls back to the start, and a time past the end is held at the
    // last sample.
    EXPECT_EQ(replay->state(kNaN).time, 10);
    EXPECT_EQ(replay->state(99).time, 16);
    EXPECT_EQ(replay->state(99).index, 2u);
    EXPECT_EQ(replay->position(11, true)->lon, r.track[0].lon);  // never across the 5 s step
    EXPECT_EQ(replay->position(15.5, true)->lon, (r.track[1].lon + r.track[2].lon) / 2);
    EXPECT_EQ(replay->position(15.5, false)->lon, r.track[1].lon);
    EXPECT_EQ(replay->position(15.5, true)->courseDeg, 92);
    EXPECT_EQ(replay->index(0), 0u);

    EXPECT_EQ(replay->step(15, true), 16);
    EXPECT_EQ(replay->step(16, true), 16);
    EXPECT_EQ(replay->step(15, false), 10);
    EXPECT_EQ(replay->step(12, false), 10);
    // Not a number counts as the start at 10 s, so the step forward lands on 15 s.
    EXPECT_EQ(replay->step(kNaN, true), 15);
}

TEST(ApproachReplay, AntimeridianInterpolationAndRegion) {
    FlightRecord r = fixture::record({point(0, 500, 0), point(1, 500, 0)});
    r.track[0].lon = 179.9;
    r.track[1].lon = -179.9;
    const auto replay = ApproachReplay::make(r, std::nullopt);
    ASSERT_TRUE(replay);
    // The short way across the antimeridian is 0.2° wide. A quarter of it gives 179.95, three
    // quarters give 180.05, which wraps to −179.95. Plain averaging would swing through longitude
    // 0.
    EXPECT_NEAR(replay->position(0.25, true)->lon, 179.95, 1e-9);
    EXPECT_NEAR(replay->position(0.75, true)->lon, -179.95, 1e-9);

    std::vector<TrackSample> samples{point(0, 0, 0), point(1, 0, 0)};
    samples[0].lon = 179.5;
    samples[1].lon = -178.5;
    const auto region = ApproachReplay::region(samples, 1.5, 0.01);
    // From 179.5 to −178.5 is 2° eastward, so the centre is 180.5, wrapped to −179.5, and the span
    // is 2 × 1.5. The last argument is the smallest span, which applies to the latitudes here and
    // to the single sample below.
    EXPECT_DOUBLE_EQ(region.centerLon, -179.5);
    EXPECT_DOUBLE_EQ(region.lonSpan, 3);
    EXPECT_EQ(region.latSpan, 0.01);
    EXPECT_EQ(ApproachReplay::region({samples[0]}, 1.5, 0.01).lonSpan, 0.01);
    EXPECT_EQ(ApproachReplay::region({}, 1.5, 0.01), (ApproachReplay::Region{0, 0, 1, 1}));
}

TEST(ReplayClock, PlayLoopsAndReanchors) {
    // The position follows from the time since the anchor: 10 s between the readings 1000 and 1010
    // move it from 40 to 50.
    ReplayClock clock{{40, 125}, 125, false, 0, 0};
    clock.play(1000);
    EXPECT_EQ(clock.position, 40);  // paused at the end: starts over
    EXPECT_TRUE(clock.isPlaying);
    clock.play(1010);
    EXPECT_EQ(clock.position, 50);
    EXPECT_EQ(clock.anchorNow, 1010);
    clock.play(1005);  // a reading before the anchor keeps the position
    EXPECT_EQ(clock.position, 50);
    clock.play(kNaN);
    EXPECT_EQ(clock.position, 50);
    // Ten seconds on from 120 would be 130, past the end at 125.
    clock = ReplayClock{{40, 125}, 120, true, 120, 0};
    clock.play(10);  // reaches the end while playing: loops
    EXPECT_EQ(clock.position, 40);
}

}  // namespace
}  // namespace jovra
