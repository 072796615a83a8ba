/*
 * Checks the figures that a debrief derives from a flight record. FlightDebrief::make combines
 * them, and the static helpers for the takeoff, the initial climb and the track statistics are
 * also called directly with small inputs. Takeoff and touchdown come from the events, distance and
 * average speeds from the track, and the extremes from the summary unless readings had to be set
 * aside. Figures that cannot be determined are mostly empty optionals, so a missing value stays
 * distinct from a zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ScoringFixtures.h"
#include "scoring/FlightDebrief.h"

namespace jovra {

namespace {

using fixture::event;
using fixture::Kind;
using fixture::point;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FlightDebrief, TakeoffMomentSkipsAHopThatTouchedDownWithinTenSeconds) {
    const auto takeoff100 = event(Kind::takeoff, point(100, 500, 0));
    const auto touchdown106 = event(Kind::touchdown, point(106, 500, -100));
    const auto takeoff110 = event(Kind::takeoff, point(110, 500, 0));
    // The takeoff at 100 s touches down again after 6 s, so the one at 110 s counts. Without a
    // later takeoff, as in the next line, the hop itself is the best there is.
    EXPECT_EQ(FlightDebrief::takeoffMoment({takeoff100, touchdown106, takeoff110})->simTimeSec, 110);
    EXPECT_EQ(FlightDebrief::takeoffMoment({takeoff100, touchdown106})->simTimeSec, 100);
    // A touchdown exactly 10 s on is not a hop.
    const auto touchdown110 = event(Kind::touchdown, point(110, 500, -100));
    EXPECT_EQ(FlightDebrief::takeoffMoment({takeoff100, touchdown110, takeoff110})->simTimeSec, 100);
    EXPECT_FALSE(FlightDebrief::takeoffMoment({touchdown106}));
}

TEST(FlightDebrief, MomentsComeFromTheEvents) {
    // The first touchdown comes 60 s after the takeoff, so this is no hop: the takeoff at 0 s
    // stays. For the touchdown it is the last one, at 200 s, that counts. The track is empty
    // because the events suffice.
    FlightRecord r = fixture::record(
        {}, {event(Kind::takeoff, point(0, 500, 0), 1.0), event(Kind::touchdown, point(60, 500, -300), 1.4),
             event(Kind::takeoff, point(70, 500, 400)), event(Kind::touchdown, point(200, 500, -180), 1.2)});
    r.events[3].sample.iasKt = kNaN;  // copied as it is
    const FlightDebrief d = FlightDebrief::make(r);
    ASSERT_TRUE(d.takeoff && d.touchdown);
    EXPECT_EQ(d.takeoff->simTimeSec, 0);
    EXPECT_EQ(d.touchdown->simTimeSec, 200);
    EXPECT_EQ(d.touchdown->vsFpm, -180);
    EXPECT_EQ(d.touchdown->gLoad, 1.2);
    EXPECT_EQ(d.touchdown->aglFt, 0);
    EXPECT_TRUE(std::isnan(d.touchdown->iasKt));

    // A track without events gives no moments, and without a takeoff there is no time from which
    // to look for the initial climb.
    const FlightDebrief none = FlightDebrief::make(fixture::record({point(0, 500, 0)}));
    EXPECT_FALSE(none.takeoff);
    EXPECT_FALSE(none.touchdown);
    EXPECT_FALSE(none.initialClimbVsFpm);
}

TEST(FlightDebrief, InitialClimbIsTheFirstAirborneReadingFiveToFifteenSecondsAfterTakeoff) {
    const std::vector<FlightEventSnapshot> events{event(Kind::takeoff, point(100, 500, 0))};
    struct Case {
        const char* name;
        std::vector<TrackSample> track;
        std::optional<double> climb;
    };
    auto onGround = point(106, 500, 100, true);
    // A sample whose ground state is unknown is accepted as airborne here, so its 900 is found.
    // The average speeds in trackStats treat the same state the other way and leave it out.
    auto unknownGround = point(107, 600, 900, std::nullopt);
    // With the takeoff at 100 s the search covers 105 to 115 s, both ends included. The first
    // reading that is finite and not on the ground wins, even if later ones climb faster.
    const std::vector<Case> cases = {
        {"at 5 s", {point(104.9375, 550, 700), point(105, 560, 800)}, 800},
        {"at 4.9 s and 15.1 s only", {point(104.9, 550, 700), point(115.1, 900, 1200)}, std::nullopt},
        {"at 15 s", {point(115, 900, 1100)}, 1100},
        {"on the ground is passed over", {onGround, unknownGround}, 900},
        {"not a number is passed over", {point(105, 560, kNaN), point(106, 570, 650)}, 650},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlightDebrief::initialClimbAfter(c.track, events, 100), c.climb);
    }
    // A touchdown after the takeoff ends the search, strictly.
    auto hop = events;
    hop.push_back(event(Kind::touchdown, point(107, 500, -200)));
    // The reading at 106 s comes before the touchdown at 107 s and counts. One at the very second
    // of the touchdown does not, nor does anything after it.
    EXPECT_EQ(FlightDebrief::initialClimbAfter({point(106, 560, 300), point(108, 570, 500)}, hop, 100), 300);
    EXPECT_FALSE(FlightDebrief::initialClimbAfter({point(107, 560, 300), point(108, 570, 500)}, hop, 100));
}

TEST(FlightDebrief, TrackStatsMeasureDistanceAndCountSkippedSegments) {
    std::vector<TrackSample> track;
    for (int i = 0; i < 10; ++i) {
        TrackSample s = point(i, 1000, 0);
        s.lat = 0;
        s.lon = i * 0.01;
        track.push_back(s);
    }
    // The positions are 0.01° apart on the equator, so each second adds the same distance and a
    // left-out segment shows as a ninth of the total.
    FlightDebrief::TrackStats stats = FlightDebrief::trackStats(track);
    // 9 segments of 0.01° of longitude on the equator of a 6371008.714 m sphere.
    const double expectedNm = 6371008.714 * (0.09 * M_PI / 180) / 1852;
    ASSERT_TRUE(stats.distanceNm);
    EXPECT_NEAR(*stats.distanceNm, expectedNm, 1e-9);
    EXPECT_EQ(stats.skippedSegmentCount, 0);
    EXPECT_EQ(stats.averageGsKt, 100);
    EXPECT_EQ(stats.averageIasKt, 100);

    // A 4 s jump: one skipped segment and no distance for it.
    auto jumped = track;
    // Moving samples 5 to 9 by 3 s turns the step from 4 to 5 into one of 4 s, above the 3 s
    // limit. Eight of the nine segments remain.
    for (std::size_t i = 5; i < jumped.size(); ++i) jumped[i].simTimeSec += 3;
    stats = FlightDebrief::trackStats(jumped);
    EXPECT_NEAR(*stats.distanceNm, expectedNm * 8 / 9, 1e-9);
    EXPECT_EQ(stats.skippedSegmentCount, 1);

    // Three samples without a position after a fix: one skipped segment.
    auto lost = track;
    // The three samples are unusable for different reasons: no latitude, a longitude beyond 180°
    // and no time. Left are 0 to 2 and 6 to 9, giving 2 + 3 = 5 segments, and the 4 s between
    // samples 2 and 6 count as a single skipped one.
    lost[3].lat = kNaN;
    lost[4].lon = 181;
    lost[5].simTimeSec = kNaN;
    stats = FlightDebrief::trackStats(lost);
    EXPECT_EQ(stats.skippedSegmentCount, 1);
    EXPECT_NEAR(*stats.distanceNm, expectedNm * 5 / 9, 1e-9);

    // No two fixes within 3 s: no distance.
    std::vector<TrackSample> sparse{track[0], track[1]};
    sparse[1].simTimeSec = 5;
    stats = FlightDebrief::trackStats(sparse);
    // Empty rather than 0: nothing was measured, which is not the same as an aircraft that stayed
    // in place.
    EXPECT_FALSE(stats.distanceNm);
    EXPECT_EQ(stats.skippedSegmentCount, 1);

    // Averages: only samples known to be airborne; a non-finite speed still counts in the divisor.
    std::vector<TrackSample> speeds{point(0, 0, 0, true), point(1, 0, 0), point(2, 0, 0), point(3, 0, 0, std::nullopt)};
    // Samples 1 and 2 are the airborne ones, so the average is 120 / 2 = 60. The 500 on the ground
    // and the 900 with an unknown ground state are left out; including either would show at once.
    speeds[0].iasKt = 500;
    speeds[1].iasKt = 120;
    speeds[2].iasKt = kNaN;
    speeds[3].iasKt = 900;
    stats = FlightDebrief::trackStats(speeds);
    EXPECT_EQ(stats.averageIasKt, 60);
    EXPECT_EQ(stats.averageGsKt, 100);
    EXPECT_FALSE(FlightDebrief::trackStats({point(0, 0, 0, true)}).averageIasKt);
}

TEST(FlightDebrief, AntipodalFixesGiveAFiniteDistance) {
    // Rounding must never take the haversine term outside 0..1.
    std::vector<TrackSample> track{point(0, 0, 0), point(1, 0, 0)};
    // Pole to pole is half the circumference, about 10,807 NM. A term slightly above 1 would put a
    // negative number under a square root or leave the domain of the arcsine, and the distance
    // would not be a number.
    track[0].lat = 90;
    track[0].lon = 0;
    track[1].lat = -90;
    track[1].lon = 180;
    const auto stats = FlightDebrief::trackStats(track);
    ASSERT_TRUE(stats.distanceNm);
    EXPECT_NEAR(*stats.distanceNm, 6371008.714 * M_PI / 1852, 1e-6);
}

TEST(FlightDebrief, SummaryFiguresAreCopiedWhenFiniteAndSpikesAreReplaced) {
    FlightRecord r = fixture::approachFlight({});
    r.summary.simDurationSec = std::numeric_limits<double>::infinity();
    r.summary.maxIasKt = kNaN;
    r.summary.airborneSec = 300;
    r.simPauses = std::vector<double>{20, 40};
    FlightDebrief d = FlightDebrief::make(r);
    // The duration is not optional and becomes 0 when it is not finite, whereas the highest speed
    // becomes empty.
    EXPECT_EQ(d.simDurationSec, 0);
    EXPECT_FALSE(d.maxIasKt);
    EXPECT_EQ(d.airborneSec, 300);
    EXPECT_EQ(d.simPauseCount, 2);
    EXPECT_EQ(d.trackSampleCount, 311);
    EXPECT_EQ(d.maxVsFpm, 1500);  // nothing ignored: the summary's own figures
    EXPECT_EQ(d.initialClimbVsFpm, 1500);
    EXPECT_TRUE(d.ignoredReadings.empty());

    // A 9000 fpm spike in the cruise is set aside; the extremes come from the cleaned track.
    r.track[fixture::at(r, 100)].vsFpm = 9000;
    // The summary repeats the spike, so the 1500 below can come only from computing the extremes
    // again without the reading that was set aside.
    r.summary.maxVsFpm = 9000;
    d = FlightDebrief::make(r);
    ASSERT_EQ(d.ignoredReadings.size(), 1u);
    EXPECT_EQ(d.ignoredReadings[0].vsFpm, 9000);
    EXPECT_EQ(d.maxVsFpm, 1500);
    EXPECT_EQ(d.minVsFpm, -600);
}

}  // namespace

}  // namespace jovra
