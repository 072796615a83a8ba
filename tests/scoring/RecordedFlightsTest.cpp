#include <gtest/gtest.h>

#include <functional>

#include "scoring/PilotRatingTimeline.h"
#include "tests/flight/FlightScript.h"

namespace jovra {
namespace {

using E = PilotRatingEligibility;
using Scores = FlightRatingEvaluation::Scores;

// Whole flights flown by the test flight script and stored by the flight recorder,
// scored as the rating sees them. Every approach descends at a steady −600 fpm, so
// the median absolute deviation of the final minute is 0 and the approach scores 100.
struct Golden {
    const char* name;
    std::function<void(FlightScript&)> fly;
    E eligibility;
    std::optional<Scores> scores;
    int flightPoints = 0;
    ApproachRangeCheck rangeCheck = ApproachRangeCheck::fullRate;
};

void cruise(FlightScript& s) { s.departure().fly(60, 0); }

TEST(RecordedFlights, GoldenVerdictsAndScores) {
    const std::vector<Golden> table = {
        // Touchdown 100 − (540 − 240) / 6 = 50; G penalty (1.9 − 1.4) × 30 = 15; landing 35;
        // flight 0.5 × 100 + 0.5 × 35 = 67.5, shown as 68.
        {"clean landing",
         [](FlightScript& s) {
             cruise(s);
             s.approach().landing(-540, 1.9).stop();
         },
         E::eligible, Scores{50, 15, 0, 35, 100, 67.5}, 68},
        {"the script's clean landing", [](FlightScript& s) { s = FlightScript::cleanLanding(); }, E::eligible,
         Scores{100, 0, 0, 100, 100, 100}, 100},
        // −420 fpm: 70. The re-contact at 1.8 G raises the peak: (1.8 − 1.4) × 30 = 12. The
        // landing settles 6 s after the first contact: bounced, 15. Landing 43, flight 71.5.
        {"bounce", [](FlightScript& s) { s = FlightScript::bounce(); }, E::eligible, Scores{70, 12, 15, 43, 100, 71.5},
         72},
        // Only the full-stop landing counts: −150 fpm at 1.2 G.
        {"touch-and-go circuit", [](FlightScript& s) { s = FlightScript::touchAndGo(); }, E::eligible,
         Scores{100, 0, 0, 100, 100, 100}, 100},
        // The sim clock stands still during the pause, so the track has no gap; the points
        // right after it carry no interval peak.
        {"pause 30 s before touchdown",
         [](FlightScript& s) {
             cruise(s);
             s.fly(90, -600).paused(30).approach().landing(-540, 1.9).stop();
         },
         E::eligible, Scores{50, 15, 0, 35, 100, 67.5}, 68, ApproachRangeCheck::oneHertz},
        {"telemetry gap in the final minute",
         [](FlightScript& s) {
             cruise(s);
             s.fly(90, -600).gap(5).approach().landing(-540, 1.9).stop();
         },
         E::gapInFinalMinute, std::nullopt},
        {"replay before touchdown",
         [](FlightScript& s) {
             cruise(s);
             s.fly(90, -600).replay(10);
         },
         E::interrupted, std::nullopt},
        {"touchdown outside the scoring range",
         [](FlightScript& s) {
             cruise(s);
             s.approach().landing(-3060, 2.5).stop();
         },
         E::outsideScoringRange, std::nullopt},
        {"level float over the last 35 s",
         [](FlightScript& s) {
             cruise(s);
             s.approach().fly(35, 0).landing(-60, 1.1).stop();
         },
         E::notDescending, std::nullopt},
    };

    const RatingConfiguration config;
    for (const auto& g : table) {
        SCOPED_TRACE(g.name);
        FlightScript script;
        g.fly(script);
        const std::vector<FlightRecord> flights = recordFlights(script.samples());
        ASSERT_EQ(flights.size(), 1u);
        const FlightRatingEvaluation ev = FlightRatingEvaluation::evaluate(flights[0], config);
        EXPECT_EQ(rawValue(ev.eligibility), rawValue(g.eligibility));
        ASSERT_EQ(ev.scores.has_value(), g.scores.has_value());
        if (!g.scores) continue;
        EXPECT_NEAR(ev.scores->touchdown, g.scores->touchdown, 1e-9);
        EXPECT_NEAR(ev.scores->gPenalty, g.scores->gPenalty, 1e-9);
        EXPECT_NEAR(ev.scores->bouncePenalty, g.scores->bouncePenalty, 1e-9);
        EXPECT_NEAR(ev.scores->landing, g.scores->landing, 1e-9);
        EXPECT_NEAR(ev.scores->approach, g.scores->approach, 1e-9);
        EXPECT_NEAR(ev.scores->flight, g.scores->flight, 1e-9);
        EXPECT_EQ(ratingPoints(ev.scores->flight), g.flightPoints);
        EXPECT_EQ(ev.approachRangeCheck, g.rangeCheck);
        // A single flight's rating is its own flight score.
        EXPECT_EQ(PilotRatingTimeline::fromRecords(flights, config).current->rating, g.flightPoints);
    }
}

}  // namespace
}  // namespace jovra
