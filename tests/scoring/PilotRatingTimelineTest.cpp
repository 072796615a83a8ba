/*
 * Checks how a series of flight evaluations becomes a pilot rating that moves from flight to
 * flight. Most tests hand exact scores to build through scored and notScored, while the last one
 * starts from flight records and lets fromRecords evaluate them first. Results are read at two
 * levels: the entries, one per flight with the rating before and after it, and the totals on the
 * timeline itself. The expected figures rest on a default RatingConfiguration, so a change to its
 * weights, window or limits moves them.
 */
#include <gtest/gtest.h>

#include "ScoringFixtures.h"
#include "scoring/PilotRatingTimeline.h"

namespace jovra {

namespace {

using E = PilotRatingEligibility;
using Scores = FlightRatingEvaluation::Scores;
const RatingConfiguration kConfig{};

// Builds an eligible evaluation whose landing has no penalties, so the touchdown score equals the
// landing score and the flight score is the plain mean: 80 and 60 give 70. A negative startedAt
// stands for "n hours in", which puts flights in the order of their numbers unless a test sets the
// start itself.
FlightRatingEvaluation scored(int n, double landing, double approach, long long startedAt = -1) {
    FlightRatingEvaluation ev;
    ev.id = fixture::id(n);
    ev.startedAt = fixture::date(startedAt < 0 ? n * 3600LL : startedAt);
    ev.ratingVersion = 1;
    ev.eligibility = E::eligible;
    ev.scores = Scores{landing, 0, 0, landing, approach, 0.5 * landing + 0.5 * approach};
    ev.landingScore = landing;
    return ev;
}

// Leaves scores and landingScore unset, as a flight that failed the eligibility check has nothing
// to rate.
FlightRatingEvaluation notScored(int n, E why = E::gapInFinalMinute) {
    FlightRatingEvaluation ev;
    ev.id = fixture::id(n);
    ev.startedAt = fixture::date(n * 3600LL);
    ev.ratingVersion = 1;
    ev.eligibility = why;
    return ev;
}

TEST(PilotRatingTimeline, NoFlights) {
    const PilotRatingTimeline t = PilotRatingTimeline::fromRecords({}, kConfig);
    // The version is there without any evaluation to copy it from.
    EXPECT_EQ(t.ratingVersion, 1);
    EXPECT_TRUE(t.entries.empty());
    EXPECT_FALSE(t.current || t.previous || t.ratingDelta || t.landingDelta || t.approachDelta || t.consistencyDelta);
    EXPECT_EQ(t.consecutiveEligible, 0);
    EXPECT_EQ(t.eligibleCount, 0);
    EXPECT_TRUE(t.isProvisional);
    EXPECT_FALSE(t.highestSoFar);
    EXPECT_FALSE(t.highestFullRating || t.sinceFirst);
}

TEST(PilotRatingTimeline, OneFlightRatesLandingAndApproachEqually) {
    const PilotRatingTimeline t = PilotRatingTimeline::build({scored(1, 80, 60)}, kConfig);
    ASSERT_TRUE(t.current);
    // With a single flight there is no consistency part, so landing and approach weigh one half
    // each: 0.5 × 80 + 0.5 × 60 = 70. The 0.4 weights used from the second flight on would give
    // only 56.
    EXPECT_EQ(t.current->rating, 70);
    EXPECT_EQ(t.current->windowCount, 1);
    EXPECT_FALSE(t.current->consistency);
    EXPECT_FALSE(t.current->consistencyPoints);
    EXPECT_TRUE(t.current->isProvisional);
    EXPECT_EQ(t.current->eligibleCountSoFar, 1);
    EXPECT_FALSE(t.previous);
    EXPECT_FALSE(t.sinceFirst);
    EXPECT_EQ(t.entries[0].snapshotAfter, t.current);
    EXPECT_FALSE(t.entries[0].ratingBefore);
}

TEST(PilotRatingTimeline, TwoFlightsAddConsistency) {
    // Flight scores 70 and 90: median 80, deviations 10 and 10, consistency 100 − 40 = 60.
    // Landing median (60 + 100) / 2 = 80, approach (80 + 80) / 2 = 80:
    // 0.4 × 80 + 0.4 × 80 + 0.2 × 60 = 76.
    const PilotRatingTimeline t = PilotRatingTimeline::build({scored(1, 60, 80), scored(2, 100, 80)}, kConfig);
    ASSERT_TRUE(t.current && t.previous);
    EXPECT_EQ(t.current->consistency, 60);
    EXPECT_EQ(t.current->consistencyPoints, 60);
    EXPECT_EQ(t.current->rating, 76);
    EXPECT_EQ(t.previous->rating, 70);
    EXPECT_EQ(t.ratingDelta, 6);
    // The deltas compare snapshots, not flights: the landing median went from 60 to 80, although
    // the second landing itself scored 100.
    EXPECT_EQ(t.landingDelta, 20);
    EXPECT_EQ(t.approachDelta, 0);
    EXPECT_FALSE(t.consistencyDelta);  // the first snapshot had none
    EXPECT_EQ(t.sinceFirst, 6);
}

TEST(PilotRatingTimeline, ConsistencyScore) {
    EXPECT_FALSE(consistencyScore({}, kConfig));
    // One score has no spread to measure, so the result is empty rather than a perfect 100.
    EXPECT_FALSE(consistencyScore({50}, kConfig));
    EXPECT_EQ(consistencyScore({100, 0}, kConfig), 0);       // 100 − 4 × 50, held at 0
    // The median deviation is 2, so 100 − 4 × 2 = 92. A mean deviation would let the single 90
    // pull the score much lower.
    EXPECT_EQ(consistencyScore({70, 72, 90}, kConfig), 92);  // median 72, deviations 2, 0, 18
}

TEST(PilotRatingTimeline, WindowOfTheLastFiveAndTheProvisionalState) {
    std::vector<FlightRatingEvaluation> evs;
    // Landing 10, 20, ... 60, approach 100: the sixth window holds flights 2 to 6.
    for (int n = 1; n <= 6; ++n) evs.push_back(scored(n, 10.0 * n, 100));
    const PilotRatingTimeline t = PilotRatingTimeline::build(evs, kConfig);
    ASSERT_EQ(t.entries.size(), 6u);
    // Both references point into t and need a snapshot on those entries, which holds because all
    // six flights are eligible.
    const PilotRatingSnapshot& fifth = *t.entries[4].snapshotAfter;
    const PilotRatingSnapshot& sixth = *t.entries[5].snapshotAfter;
    // Four flights are still provisional; the fifth fills the window and makes the rating a full
    // one.
    EXPECT_TRUE(t.entries[3].snapshotAfter->isProvisional);
    EXPECT_FALSE(fifth.isProvisional);
    EXPECT_EQ(fifth.windowCount, 5);
    EXPECT_EQ(sixth.windowCount, 5);
    EXPECT_EQ(sixth.landing, 40);  // median of 20..60
    EXPECT_EQ(fifth.landing, 30);
    // This count goes on growing after windowCount has stopped at 5.
    EXPECT_EQ(sixth.eligibleCountSoFar, 6);
    EXPECT_EQ(t.eligibleCount, 6);
    EXPECT_FALSE(t.isProvisional);
    EXPECT_EQ(t.consecutiveEligible, 6);
    EXPECT_EQ(t.entries[5].ratingBefore, fifth);
    // The fifth rating is 0.4 × 30 + 0.4 × 100 + 0.2 × 80 = 68 and the sixth 0.4 × 40 + 0.4 × 100
    // + 0.2 × 80 = 72. The provisional ratings before them are left out.
    EXPECT_EQ(t.highestFullRating, std::max(fifth.rating, sixth.rating));
}

TEST(PilotRatingTimeline, AFlightThatDidNotCountKeepsTheRating) {
    const PilotRatingTimeline t =
        PilotRatingTimeline::build({scored(1, 80, 60), scored(2, 80, 60), notScored(3)}, kConfig);
    ASSERT_EQ(t.entries.size(), 3u);
    // The flight keeps its place in the entries but gets no snapshot of its own; the rating it met
    // is carried in ratingBefore and stays current.
    EXPECT_FALSE(t.entries[2].snapshotAfter);
    EXPECT_EQ(t.entries[2].ratingBefore, t.entries[1].snapshotAfter);
    EXPECT_EQ(t.entries[2].eligibility, E::gapInFinalMinute);
    EXPECT_EQ(t.current, t.entries[1].snapshotAfter);
    // The streak falls back to 0 while the total of eligible flights keeps its 2.
    EXPECT_EQ(t.consecutiveEligible, 0);
    EXPECT_EQ(t.eligibleCount, 2);

    // An eligible verdict without scores does not count either.
    FlightRatingEvaluation hollow = scored(4, 90, 90);
    hollow.scores.reset();
    EXPECT_EQ(PilotRatingTimeline::build({hollow}, kConfig).eligibleCount, 0);
}

TEST(PilotRatingTimeline, OrdersByStartThenIdText) {
    // Given newest first, with two flights starting together.
    const PilotRatingTimeline t = PilotRatingTimeline::build(
        {scored(3, 50, 50, 900), scored(0x0201, 70, 70, 500), scored(0x0102, 90, 90, 500)}, kConfig);
    ASSERT_EQ(t.entries.size(), 3u);
    EXPECT_EQ(t.entries[0].flightID, fixture::id(0x0102));
    EXPECT_EQ(t.entries[1].flightID, fixture::id(0x0201));
    EXPECT_EQ(t.entries[2].flightID, fixture::id(3));
    // A rating of 90 after the first entry shows that the window, too, is filled in sorted order.
    EXPECT_EQ(t.entries[0].snapshotAfter->rating, 90);
}

TEST(PilotRatingTimeline, HighestSoFarNeedsAnEarlierFullRatingStrictlyBelow) {
    // Gives each flight the same landing and approach score, so its flight score is that number as
    // well. n is raised before use, so ids and start hours begin at 1.
    auto flights = [](std::vector<double> scores) {
        std::vector<FlightRatingEvaluation> evs;
        int n = 0;
        for (double s : scores) ++n, evs.push_back(scored(n, s, s));
        return PilotRatingTimeline::build(evs, kConfig);
    };
    // Equal scores: consistency 100, so 0.4 × 80 + 0.4 × 80 + 0.2 × 100 = 84.
    PilotRatingTimeline t = flights({80, 80, 80, 80, 80});
    EXPECT_EQ(t.current->rating, 84);
    EXPECT_FALSE(t.highestSoFar);  // the first full rating is no new best
    EXPECT_EQ(t.highestFullRating, 84);

    // The window holds 80 four times and 100 once; the median deviation is still 0, so consistency
    // stays 100.
    t = flights({80, 80, 80, 80, 80, 100});
    EXPECT_EQ(t.current->rating, 84);  // the window's medians are still 80
    EXPECT_FALSE(t.highestSoFar);      // equal to the earlier best

    // The last five flights are 80, 80, 100, 100, 100: every median is 100 and the median
    // deviation 0, which lifts the rating above the earlier best of 84.
    t = flights({80, 80, 80, 80, 80, 100, 100, 100});
    EXPECT_EQ(t.current->rating, 100);
    EXPECT_TRUE(t.highestSoFar);
    EXPECT_EQ(t.highestFullRating, 100);
    EXPECT_EQ(t.sinceFirst, 20);  // the first, provisional, rating was 80
}

TEST(PilotRatingTimeline, FromRecordsEvaluatesEveryRecord) {
    fixture::Approach a;
    a.wobbleFpm = 200;
    FlightRecord good = fixture::approachFlight(a, 1);
    FlightRecord cut = fixture::approachFlight(a, 2);
    // The two flights differ only in number, start and this flag, so the flag alone decides the
    // verdict.
    cut.interrupted = true;
    const PilotRatingTimeline t = PilotRatingTimeline::fromRecords({cut, good}, kConfig);
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(t.entries[0].flightID, good.id);
    EXPECT_EQ(t.entries[1].eligibility, E::interrupted);
    // The clean reference flight: flight score 62.5, landing 35, approach 90.
    EXPECT_EQ(t.current->rating, 63);
    EXPECT_EQ(t.current->landingPoints, 35);
    EXPECT_EQ(t.current->approachPoints, 90);
}

}  // namespace

}  // namespace jovra
