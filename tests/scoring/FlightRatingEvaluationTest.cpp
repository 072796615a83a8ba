/*
 * Checks how a recorded flight becomes a landing score and an approach score, or the reason why it
 * gets none. The small score functions are tested first, at their bend points and with non-finite
 * input. The evaluation tests then start from one reference descent, change it before or after the
 * fixture builds the record, and compare eligibility, inputs and scores with figures worked out by
 * hand. The reasons for not scoring are tried in a fixed order, so some flights here carry two of
 * them and pin which one wins.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ScoringFixtures.h"
#include "scoring/FlightRatingEvaluation.h"

namespace jovra {

namespace {

using E = PilotRatingEligibility;
using Scores = FlightRatingEvaluation::Scores;
using fixture::Approach;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The expected figures below rest on these default limits, so a changed default has to be worked
// through the tables by hand.
const RatingConfiguration kConfig{};

TEST(RatingScores, TouchdownScore) {
    // From 100 points at 240 fpm the score loses one point per 6 fpm: −540 gives 100 − 300/6 = 50,
    // and −840 reaches 0, where it is held. Only the size of the speed counts, so 540 scores the
    // same as −540. NaN and infinity give 0, so a broken reading earns no points.
    const std::pair<double, double> cases[] = {{-240, 100},
                                               {-240.5, 100 - 0.5 / 6},
                                               {-540, 50},
                                               {540, 50},
                                               {-839, 100 - 599.0 / 6},
                                               {-840, 0},
                                               {-3000, 0},
                                               {kNaN, 0},
                                               {-kInf, 0}};
    for (const auto& [vs, score] : cases) EXPECT_DOUBLE_EQ(touchdownScore(kConfig, vs), score) << vs;
}

TEST(RatingScores, ApproachScore) {
    // Above a deviation of 100 fpm one point is lost per 4 fpm: 300 gives 100 − 200/4 = 50 and 499
    // gives 0.25. The result is held between 0 and 100, which is why −50 does not score more than
    // 100.
    const std::pair<double, double> cases[] = {{100, 100}, {300, 50}, {499, 0.25}, {500, 0},
                                               {-50, 100}, {kNaN, 0}, {kInf, 0}};
    for (const auto& [mad, score] : cases) EXPECT_DOUBLE_EQ(approachScore(kConfig, mad), score) << mad;
}

TEST(RatingScores, RatingPointsRoundToNineDigitsThenHalfAwayFromZero) {
    // 49.4999999996 first becomes 49.5 and then 50, while 49.49 stays under the half and gives 49.
    // The 0.5 case tells this rule from rounding to even, which would give 0. Points are held
    // between 0 and 100, so the infinities land on the two ends; NaN gives 0.
    const std::pair<double, int> cases[] = {{49.5, 50},   {49.4999999996, 50}, {49.49, 49}, {-0.4, 0},
                                            {100.4, 100}, {99.5, 100},         {kNaN, 0},   {kInf, 100},
                                            {-kInf, 0},   {1e300, 100},        {0.5, 1},    {67.5, 68}};
    for (const auto& [score, points] : cases) EXPECT_EQ(ratingPoints(score), points) << score;
}

// The reference flight of the table below: a 1 Hz descent whose readings alternate
// −800 and −400 fpm around a −600 fpm glide path, touching down at −540 fpm with a
// peak of 1.9 G, settling 3 s later. In the window (the last 60 s, 61 readings):
// median −540 (30 × −800, the −540, 30 × −400), deviations 30 × 260, 0, 30 × 140,
// so the median absolute deviation is 140 and the approach scores 100 − 40/4 = 90.
// The touchdown scores 100 − 300/6 = 50, the G penalty is 0.5 × 30 = 15.
Approach reference() {
    Approach a;
    // This is the one value that differs from the fixture's defaults. Touchdown speed, peak G and
    // settling time come from there, so a changed default moves the expected scores in this file.
    a.wobbleFpm = 200;
    return a;
}

// Builds the reference flight with two chances to change it. What tune changes goes through the
// fixture and so reaches the whole record consistently; edit patches the finished record, for
// faults such as missing readings that the approach parameters don't describe.
FlightRecord flight(const std::function<void(Approach&)>& tune, const std::function<void(FlightRecord&)>& edit = {}) {
    Approach a = reference();
    tune(a);
    FlightRecord r = fixture::approachFlight(a);
    // The default argument is an empty std::function, and calling that would throw.
    if (edit) edit(r);
    return r;
}

// Two circuits: a touch-and-go at 300 s, lift-off at 310 s, then a second approach to
// a −300 fpm, 1.4 G touchdown at 610 s. Only the last touchdown is scored.
FlightRecord touchAndGo() {
    FlightRecord first = fixture::approachFlight(reference());
    Approach second = reference();
    second.takeoffT = 310;
    second.descentStartT = 430;
    second.touchdownT = 610;
    second.touchdownVsFpm = -300;
    second.peakG = 1.4;
    // The second circuit is the base, so the result keeps its id, start time and summary, and the
    // first circuit only lends its track and events.
    FlightRecord r = fixture::approachFlight(second);
    // The first record is cut where the second takes off. Without this the joined track would run
    // past 310 s and then jump back in time.
    std::erase_if(first.track, [](const TrackSample& s) { return s.simTimeSec >= 310; });
    r.track.insert(r.track.begin(), first.track.begin(), first.track.end());
    r.events.insert(r.events.begin(), first.events.begin(), first.events.end());
    return r;
}

// Both ends are removed too: 270 to 274 takes out five 1 Hz readings and leaves 269 followed by
// 275, a step of 6 s.
void removeTrack(FlightRecord& r, double from, double to) {
    std::erase_if(r.track, [&](const TrackSample& s) { return s.simTimeSec >= from && s.simTimeSec <= to; });
}

// The landing score stands beside the full scores because a flight can have the first without the
// second. An empty landingScore demands that there is none, while empty scores only skip the
// comparison of the single figures.
struct Golden {
    const char* name;
    FlightRecord record;
    E eligibility;
    std::optional<Scores> scores;
    std::optional<double> landingScore;
    ApproachRangeCheck rangeCheck = ApproachRangeCheck::oneHertz;
};

TEST(FlightRatingEvaluation, GoldenFlights) {
    // Scores are listed as touchdown, G penalty, bounce penalty, landing, approach and flight.
    // Landing is the touchdown less both penalties and flight is the mean of landing and approach:
    // 50 − 15 − 0 = 35 and (35 + 90)/2 = 62.5. A bounce costs 15 more, which gives 20 and (20 +
    // 90)/2 = 55.
    const std::vector<Golden> table = {
        {"clean landing", flight([](Approach&) {}), E::eligible, Scores{50, 15, 0, 35, 90, 62.5}, 35},
        {"steady final without wobble: deviation 0",  // the −540 is the only reading off −600
         flight([](Approach& a) { a.wobbleFpm = 0; }), E::eligible, Scores{50, 15, 0, 35, 100, 67.5}, 35},
        {"bounce: settled 4 s after touchdown", flight([](Approach& a) { a.settleAfterSec = 4; }), E::eligible,
         Scores{50, 15, 15, 20, 90, 55}, 20},
        {"no settle: bounce unknown costs nothing", flight([](Approach& a) { a.settleAfterSec.reset(); }), E::eligible,
         Scores{50, 15, 0, 35, 90, 62.5}, 35},
        // Second approach: readings 30 × −800, 30 × −400 and the −300 touchdown: median −400,
        // deviations 30 × 400, 30 × 0 and 100, so 100 and an approach of 100; touchdown 90.
        {"touch-and-go circuit", touchAndGo(), E::eligible, Scores{90, 0, 0, 90, 100, 95}, 90},
        // The −6000 fpm reading right after a pause is replaced by the −600 the altitudes give:
        // median −540 and deviation 140 as before.
        {"spike after a pause",
         flight([](Approach&) {},
                [](FlightRecord& r) {
                    // The pause just before the reading at 271 s is what marks it as a spike. The
                    // −3100 fpm reading further down has no pause near it, is kept, and takes the
                    // approach out of range.
                    r.simPauses = std::vector<double>{270};
                    r.track[fixture::at(r, 271)].vsFpm = -6000;
                }),
         E::eligible, Scores{50, 15, 0, 35, 90, 62.5}, 35},
        {"gap in the final minute", flight([](Approach&) {}, [](FlightRecord& r) { removeTrack(r, 270, 274); }),
         E::gapInFinalMinute, std::nullopt, std::nullopt},
        {"replay interruption before touchdown",
         flight([](Approach&) {},
                [](FlightRecord& r) {
                    removeTrack(r, 281, 400);
                    // Only the first event stays, so the flight is both interrupted and without a
                    // touchdown. The expected result shows that the interruption is decided first.
                    r.events.resize(1);
                    r.interrupted = true;
                }),
         E::interrupted, std::nullopt, std::nullopt},
        {"interrupted after a perfect landing",
         flight(
             [](Approach& a) {
                 // Softer than the −240 fpm that already scores 100, and below the 1.4 G where the
                 // penalty starts, so only the interruption can deny the score.
                 a.touchdownVsFpm = -200;
                 a.peakG = 1.2;
             },
             [](FlightRecord& r) { r.interrupted = true; }),
         E::interrupted, std::nullopt, std::nullopt},
        {"no touchdown", flight([](Approach&) {}, [](FlightRecord& r) { r.events.resize(1); }), E::noTouchdown,
         std::nullopt, std::nullopt},
        {"touchdown at −3000.5 fpm", flight([](Approach& a) { a.touchdownVsFpm = -3000.5; }), E::outsideScoringRange,
         std::nullopt, std::nullopt},
        // −3000 is still in range: readings −3000, 30 × −800, 30 × −400 give median −800
        // and deviation 400 (approach 25); touchdown 0 − 15 is held at 0.
        {"touchdown at −3000 fpm", flight([](Approach& a) { a.touchdownVsFpm = -3000; }), E::eligible,
         Scores{0, 15, 0, 0, 25, 12.5}, 0},
        {"level float over the last 35 s", flight([](Approach& a) { a.floatSec = 35; }), E::notDescending, std::nullopt,
         std::nullopt},
        {"one approach reading of −3100 fpm",
         flight([](Approach&) {}, [](FlightRecord& r) { r.track[fixture::at(r, 280)].vsFpm = -3100; }),
         E::approachOutsideScoringRange, std::nullopt, 35},
        {"interval peaks everywhere", flight([](Approach& a) { a.intervalPeaks = true; }), E::eligible,
         Scores{50, 15, 0, 35, 90, 62.5}, 35, ApproachRangeCheck::fullRate},
        {"first reading 3 s late", flight([](Approach&) {}, [](FlightRecord& r) { removeTrack(r, 240, 242); }),
         E::eligible, std::nullopt, 35},
        {"first reading 3.01 s late",
         flight([](Approach&) {},
                [](FlightRecord& r) {
                    // The window opens at 240 s, 60 s before the touchdown. With 240 to 242 gone
                    // the first reading is exactly 3 s late, which the row above still accepts.
                    removeTrack(r, 240, 242);
                    // The index is looked up after the removal, because erasing shifts the later
                    // samples. Moving the reading by 0.01 s is enough to pass the 3 s limit.
                    r.track[fixture::at(r, 243)].simTimeSec = 243.01;
                }),
         E::gapBeforeFinalMinute, std::nullopt, std::nullopt},
    };

    for (const auto& g : table) {
        SCOPED_TRACE(g.name);
        const FlightRatingEvaluation ev = FlightRatingEvaluation::evaluate(g.record, kConfig);
        EXPECT_EQ(ev.id, g.record.id);
        EXPECT_EQ(ev.startedAt, g.record.startedAt);
        EXPECT_EQ(ev.ratingVersion, 1);
        EXPECT_EQ(rawValue(ev.eligibility), rawValue(g.eligibility));
        // A bad approach reading withholds only the full scores. The touchdown itself was in
        // range, so the inputs, the range check and the landing score are still given.
        const bool scored = g.eligibility == E::eligible || g.eligibility == E::approachOutsideScoringRange;
        EXPECT_EQ(ev.inputs.has_value(), scored);
        EXPECT_EQ(ev.approachRangeCheck.has_value(), scored);
        EXPECT_EQ(ev.scores.has_value(), g.eligibility == E::eligible);
        if (g.landingScore) {
            // Stops the test before an empty optional is read. The rows after a failing one are
            // then not run.
            ASSERT_TRUE(ev.landingScore);
            EXPECT_NEAR(*ev.landingScore, *g.landingScore, 1e-9);
            EXPECT_EQ(ev.approachRangeCheck, g.rangeCheck);
        } else {
            EXPECT_FALSE(ev.landingScore);
        }
        if (g.scores) {
            ASSERT_TRUE(ev.scores);
            EXPECT_NEAR(ev.scores->touchdown, g.scores->touchdown, 1e-9);
            EXPECT_NEAR(ev.scores->gPenalty, g.scores->gPenalty, 1e-9);
            EXPECT_NEAR(ev.scores->bouncePenalty, g.scores->bouncePenalty, 1e-9);
            EXPECT_NEAR(ev.scores->landing, g.scores->landing, 1e-9);
            EXPECT_NEAR(ev.scores->approach, g.scores->approach, 1e-9);
            EXPECT_NEAR(ev.scores->flight, g.scores->flight, 1e-9);
        }
    }
}

TEST(FlightRatingEvaluation, InputsCarryTheLandingFacts) {
    const FlightRatingEvaluation ev = FlightRatingEvaluation::evaluate(flight([](Approach&) {}), kConfig);
    ASSERT_TRUE(ev.inputs);
    EXPECT_EQ(*ev.inputs, (FlightRatingEvaluation::Inputs{-540, 1.9, false, 140}));
    // 62.5 is rounded away from zero to 63; rounding to even would give 62.
    EXPECT_EQ(ratingPoints(ev.scores->flight), 63);

    const FlightRatingEvaluation outside = FlightRatingEvaluation::evaluate(
        flight([](Approach&) {}, [](FlightRecord& r) { r.track[fixture::at(r, 280)].vsFpm = -3100; }), kConfig);
    ASSERT_TRUE(outside.inputs);
    EXPECT_EQ(outside.inputs->touchdownVsFpm, -540);
}

TEST(FlightRatingEvaluation, GPenaltyScale) {
    // The penalty grows by 30 points per G above 1.4: 1.9 gives 0.5 × 30 = 15 and 2.4 gives 30,
    // where it is held, so 2.6 costs no more. A missing or NaN peak costs nothing.
    const struct {
        std::optional<double> g;
        double penalty;
    } cases[] = {{std::nullopt, 0}, {kNaN, 0}, {1.4, 0}, {2.4, 30}, {2.6, 30}, {1.9, 15}};
    for (const auto& c : cases) {
        const auto ev = FlightRatingEvaluation::evaluate(flight([&](Approach& a) { a.peakG = c.g; }), kConfig);
        ASSERT_TRUE(ev.scores);
        EXPECT_NEAR(ev.scores->gPenalty, c.penalty, 1e-9);
    }
}

TEST(FlightRatingEvaluation, AGapComesBeforeTheDescentTest) {
    // Climbing readings in the second half would be notDescending, but the gap decides first.
    const FlightRecord r = flight([](Approach&) {},
                                  [](FlightRecord& rec) {
                                      for (auto& s : rec.track)
                                          if (s.simTimeSec >= 270 && s.simTimeSec < 300) s.vsFpm = 50;
                                      // Leaves 279 followed by 285, so the flight has a gap and
                                      // climbing readings at once.
                                      removeTrack(rec, 280, 284);
                                  });
    EXPECT_EQ(FlightRatingEvaluation::evaluate(r, kConfig).eligibility, E::gapInFinalMinute);
}

TEST(FlightRatingEvaluation, ScoringRangeCheckCountsPeaksInTheWindow) {
    FlightRecord r = fixture::approachFlight(reference());
    // The readings of the reference flight stay within 800 fpm, far inside the 3000 fpm limit.
    EXPECT_EQ(FlightRatingEvaluation::checkScoringRange(r, kConfig, 240, 300),
              (FlightRatingEvaluation::RangeCheck{false, ApproachRangeCheck::oneHertz}));
    r.track[fixture::at(r, 250)].vsPeakFpm = 3000.5;
    // The peak belongs to a reading inside the window but has its own time, and that time decides
    // whether it counts.
    r.track[fixture::at(r, 250)].vsPeakSimTimeSec = 239.5;  // seen before the window
    EXPECT_FALSE(FlightRatingEvaluation::checkScoringRange(r, kConfig, 240, 300).exceeded);
    // Now the same peak lies between 240 and 300 s. It is a climb of 3000.5 fpm, so the limit
    // holds in both directions.
    r.track[fixture::at(r, 250)].vsPeakSimTimeSec = 249.5;
    EXPECT_TRUE(FlightRatingEvaluation::checkScoringRange(r, kConfig, 240, 300).exceeded);
}

}  // namespace

}  // namespace jovra
