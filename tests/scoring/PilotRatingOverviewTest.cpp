/*
 * Checks the rating page from the flight records to the finished texts. The overview tests build
 * equal flights, so each expected rating can be worked out from one landing and one approach
 * score, and any difference must come from counts, order or unscored flights. The text tests fill
 * an overview or evaluation by hand to reach wordings that equal flights would not produce. The
 * breakdown tests show how the scores of a single flight are explained row by row.
 */
#include <gtest/gtest.h>

#include "ScoringFixtures.h"
#include "scoring/FlightScoreBreakdown.h"
#include "scoring/PilotRatingOverview.h"

namespace jovra {
namespace {

namespace Copy = FlightReviewCopy;
using E = PilotRatingEligibility;
const RatingConfiguration kConfig{};

// An eligible flight (the reference approach: landing 35, approach 90, flight 62.5),
// or one cut short, starting n hours into 2026.
FlightRecord flight(int n, bool scored = true) {
    fixture::Approach a;
    a.wobbleFpm = 200;
    FlightRecord r = fixture::approachFlight(a, n);
    // The interruption makes the flight ineligible while its track and touchdown stay those of a
    // scored one.
    r.interrupted = !scored;
    return r;
}

TEST(PilotRatingOverview, NothingScoredNoOverview) {
    EXPECT_FALSE(PilotRatingOverview::make({}, kConfig));
    EXPECT_FALSE(PilotRatingOverview::make({flight(1, false)}, kConfig));
    // One scored flight: no consistency yet.
    const auto one = PilotRatingOverview::make({flight(1)}, kConfig);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->consistency, PilotRatingOverview::Component{});
    // With one flight there is no consistency, so landing and approach count half each: (35 +
    // 90)/2 = 62.5, rounded to 63.
    EXPECT_EQ(one->rating, 63);
    // There is no earlier rating to compare with, so the changes are empty and not 0.
    EXPECT_FALSE(one->fromLast || one->fromLastFlightAt || one->sinceFirst);
}

TEST(PilotRatingOverview, ThreeScoredFlights) {
    // Newest first, as the review passes them; flight 3 was not scored.
    const auto o =
        PilotRatingOverview::make({flight(5), flight(4), flight(3, false), flight(2, false), flight(1)}, kConfig);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->rating, 70);  // three equal flights: consistency 100, so 0.4 × 35 + 0.4 × 90 + 0.2 × 100
    EXPECT_EQ(o->scoredFlights, 3);
    EXPECT_TRUE(o->isProvisional);
    EXPECT_EQ(o->provisionalUntil, 5);
    ASSERT_EQ(o->recent.size(), 3u);
    EXPECT_EQ(o->recent[0].id, fixture::id(5));
    EXPECT_EQ(o->recent[2].id, fixture::id(1));
    // The last three figures are the landing, approach and flight points, the last one rounded
    // from 62.5.
    EXPECT_EQ(o->recent[0], (PilotRatingOverview::Flight{fixture::id(5), fixture::date(5 * 3600), std::string("LSZB"),
                                                         std::string("C172"), 35, 90, 63}));
    // Flights 2 and 3 lie between the scored flights 1 and 5.
    EXPECT_EQ(o->notScoredInSpan, 2);
    ASSERT_EQ(o->progress.size(), 3u);
    // Progress runs from the oldest to the newest, the opposite of recent.
    EXPECT_EQ(o->progress[0].number, 1);
    EXPECT_EQ(o->progress[2].number, 3);
    EXPECT_EQ(o->landing, (PilotRatingOverview::Component{35, 0}));
    EXPECT_EQ(o->consistency.points, 100);
    EXPECT_EQ(o->consistency.delta, 0);
    // Only an unscored flight newer than the last scored one is named, and here flight 5 was
    // scored.
    EXPECT_FALSE(o->latestNotScoredAt);
    EXPECT_EQ(o->fromLastFlightAt, fixture::date(5 * 3600));
}

TEST(PilotRatingOverview, ProgressKeepsTheLastTenAndTheNewestUnscoredFlightIsNamed) {
    std::vector<FlightRecord> records;
    // The records are passed oldest first here and newest first in the test above, and both orders
    // work.
    for (int n = 1; n <= 16; ++n) records.push_back(flight(n));
    records.push_back(flight(17, false));
    const auto o = PilotRatingOverview::make(records, kConfig);
    ASSERT_TRUE(o);
    ASSERT_EQ(o->progress.size(), 10u);
    // Sixteen flights were scored and ten are kept, so the numbers go from 7 to 16. They count
    // from the first scored flight, not from the start of the list.
    EXPECT_EQ(o->progress.front().number, 7);
    EXPECT_EQ(o->progress.back().number, 16);
    EXPECT_FALSE(o->progress.back().isProvisional);
    EXPECT_EQ(o->recent.size(), 5u);
    // Flight 17 counts although it comes after the last scored flight.
    EXPECT_EQ(o->notScoredInSpan, 1);
    EXPECT_EQ(o->latestNotScoredAt, fixture::date(17 * 3600));
    EXPECT_EQ(o->fromLast, 0);
    EXPECT_EQ(o->fromLastFlightAt, fixture::date(16 * 3600));

    const auto dates = makeIcuReviewDateFormat("en_US", "UTC");
    // The rating is the same as before, and a change of 0 is left out of these texts.
    EXPECT_FALSE(Copy::fromLastDelta(*o));
    EXPECT_FALSE(Copy::ratingChangeLine(*o, *dates));
    EXPECT_EQ(
        Copy::latestNotScoredLine(*o, *dates),
        "Your latest flight (Jan 1) wasn\u2019t scored, so your rating stayed at " + std::to_string(o->rating) + ".");
    // Flight 16 starts 16 hours into the year, which is still 1 January in UTC.
    EXPECT_EQ(Copy::lastScoredHeader(*o, *dates), "LAST SCORED FLIGHT \u00b7 JAN 1");
}

TEST(PilotRatingOverview, RatingPageTexts) {
    PilotRatingOverview o;
    o.rating = 70;
    o.isProvisional = true;
    o.scoredFlights = 4;
    o.provisionalUntil = 5;
    o.fromLast = -3;
    const auto dates = makeIcuReviewDateFormat("en_US", "UTC");
    EXPECT_EQ(Copy::provisionalCaption(o), "Provisional \u00b7 4 of 5 eligible flights");
    EXPECT_EQ(Copy::fullRatingHint(o), "Complete 1 more eligible flight for a full rating.");
    EXPECT_EQ(Copy::ratingChangeLine(o, *dates), "Change from the previous rating: \u2193 \u22123");
    // No date of the last scored flight is set yet, so the header stands without one.
    EXPECT_EQ(Copy::lastScoredHeader(o, *dates), "LAST SCORED FLIGHT");
    // Forty days after 1 January is 10 February.
    o.fromLastFlightAt = fixture::date(86400 * 40);
    EXPECT_EQ(Copy::ratingChangeLine(o, *dates), "Change after your Feb 10 flight: \u2193 \u22123");
    o.scoredFlights = 2;
    EXPECT_EQ(Copy::fullRatingHint(o), "Complete 3 more eligible flights for a full rating.");
    o.scoredFlights = 5;
    // The hint ends when the count reaches the 5 flights needed, even though isProvisional is
    // still set here.
    EXPECT_FALSE(Copy::fullRatingHint(o));

    EXPECT_EQ(Copy::delta(4), "\u2191 +4");
    // An unchanged value has neither arrow nor sign, and only a missing change gives no text.
    EXPECT_EQ(Copy::delta(0), "0");
    EXPECT_FALSE(Copy::delta(std::nullopt));
    EXPECT_FALSE(Copy::otherFlightsNote(0));
    EXPECT_EQ(Copy::otherFlightsNote(1),
              "1 other recent flight didn't qualify. It stays in Flight History and doesn't move your rating.");
    EXPECT_EQ(Copy::otherFlightsNote(2),
              "2 other recent flights didn't qualify. They stay in Flight History and don't move your rating.");
    EXPECT_EQ(Copy::windowNote(kConfig),
              "Each is taken from your last 5 eligible flights. With a single eligible flight, Landing and Approach "
              "count 50% each.");
    EXPECT_EQ(Copy::qualifyingEvidence(kConfig)[2],
              "Every descent-rate reading on the approach and at touchdown stayed within \u00b13,000 fpm.");
}

TEST(FlightScoreBreakdown, ExplainsAnEligibleEvaluation) {
    FlightRatingEvaluation ev;
    ev.eligibility = E::eligible;
    ev.inputs = FlightRatingEvaluation::Inputs{-900, std::nullopt, true, 1234.4};
    // The scores are set by hand and don't follow from the inputs: a deviation of 1234.4 fpm would
    // score 0. The breakdown takes them as they are and does not compute them again.
    ev.scores = FlightRatingEvaluation::Scores{0, 0, 15, 0, 12.46, 6.23};
    const auto b = FlightScoreBreakdown::make(ev);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->landing, 0);
    EXPECT_TRUE(b->landingHeldAtLimit);  // 0 − 0 − 15 was held at 0
    EXPECT_EQ(b->approach, 12);
    EXPECT_EQ(b->flight, 6);
    const auto rows = Copy::whyRows(*b);
    // A penalty is shown with a minus sign, but one of 0 as a plain "0". A missing peak G gives
    // the dash for the reading and still has a row.
    EXPECT_EQ(rows.landing, (std::vector<Copy::WhyRow>{{"Touchdown descent rate", "\u2212900 fpm", "0"},
                                                       {"Peak landing G", "\u2014", "0"},
                                                       {"Bounce", "Yes", "\u221215"}}));
    // The row shows the rounded approach points, 12 for 12.46, and not the text with one decimal,
    // which would be 12.5.
    EXPECT_EQ(rows.approach, (std::vector<Copy::WhyRow>{{"Descent-rate variation", "1,234 fpm", "12"}}));
    EXPECT_EQ(Copy::flightScoreLine(*b, kConfig),
              "Flight 6 is Landing 50% + Approach 50%. Your Pilot Rating combines your last 5 eligible flights.");

    ev.inputs->peakLandingG = 1.875;
    // This fits the peak above: (1.875 − 1.4) × 30 = 14.25. The exact half in the second decimal
    // goes away from zero, to 14.3.
    ev.scores->gPenalty = 14.25;
    EXPECT_EQ(Copy::whyRows(*FlightScoreBreakdown::make(ev)).landing[1],
              (Copy::WhyRow{"Peak landing G", "1.88", "\u221214.3"}));

    // Inputs and scores are still filled, so the eligibility alone decides that there is nothing
    // to explain.
    ev.eligibility = E::approachOutsideScoringRange;
    EXPECT_FALSE(FlightScoreBreakdown::make(ev));
}

TEST(FlightScoreBreakdown, ScoreText) {
    // One decimal is kept and dropped when it is zero after rounding, so 99.96 becomes 100 and not
    // 100.0. −0.04 rounds to zero and loses its sign.
    const std::pair<double, const char*> cases[] = {{30, "30"},
                                                    {12.5, "12.5"},
                                                    {12.46, "12.5"},
                                                    {0.04, "0"},
                                                    {-0.04, "0"},
                                                    {99.96, "100"},
                                                    {std::numeric_limits<double>::quiet_NaN(), "\u2014"}};
    for (const auto& [v, text] : cases) EXPECT_EQ(Copy::scoreText(v), text) << v;
}

}  // namespace
}  // namespace jovra
