/*
 * Explains a scored flight and the pilot's overall rating in words. `FlightScoreBreakdown::make`
 * copies the figures out of an eligible evaluation and rounds the headline scores, and `whyRows`
 * and `flightScoreLine` then turn that breakdown into text. The remaining functions work from the
 * configuration or from a `PilotRatingOverview`, and several return an empty optional when their
 * line does not apply. All of them build on the shared formatters of `FlightReviewCopy`.
 */
#include "scoring/FlightScoreBreakdown.h"

#include <cmath>

#include "scoring/FlightReviewCopy.h"
#include "scoring/UnicodeText.h"

namespace jovra {

std::optional<FlightScoreBreakdown> FlightScoreBreakdown::make(const FlightRatingEvaluation& ev) {
    if (ev.eligibility != PilotRatingEligibility::eligible || !ev.inputs || !ev.scores) return std::nullopt;
    const auto& in = *ev.inputs;
    const auto& s = *ev.scores;
    FlightScoreBreakdown b;
    b.touchdownVsFpm = in.touchdownVsFpm;
    b.touchdownScore = s.touchdown;
    b.peakLandingG = in.peakLandingG;
    b.gPenalty = s.gPenalty;
    b.bounced = in.bounced;
    b.bouncePenalty = s.bouncePenalty;
    // The three headline scores are rounded separately from full-precision values, so they need
    // not add up exactly. With weights 0.6 and 0.4, landing 80.4 and approach 71.4 show as 80 and
    // 71, yet flight is 76.8 and shows 77, while the rounded parts would give 76.4.
    b.landing = ratingPoints(s.landing);
    // Repeats the subtraction without the clamp and compares. Touchdown 20 with penalties 15 and
    // 10 gives -5 against a stored 0, so the flag is set; the tolerance absorbs floating-point
    // noise.
    b.landingHeldAtLimit = std::abs(s.touchdown - s.gPenalty - s.bouncePenalty - s.landing) > 1e-9;
    b.madVsFpm = in.madVsFpm;
    b.approach = ratingPoints(s.approach);
    b.flight = ratingPoints(s.flight);
    return b;
}

namespace FlightReviewCopy {
namespace {

std::string penaltyText(double penalty) {
    // A penalty that is zero, negative or NaN reads "0" without a sign.
    return penalty > 0 ? std::string(kMinus) + scoreText(penalty) : std::string("0");
}

}  // namespace

std::string scoreText(double value) {
    if (!std::isfinite(value)) return std::string(kMissing);
    // Rounding to a tenth comes before the whole-number test, so 29.96 reads "30" and not "30.0".
    // Multiplying a huge value by ten can overflow to infinity, hence the second finite check.
    const double v = std::round(value * 10) / 10;
    if (!std::isfinite(v)) return std::string(kMissing);
    if (v == std::trunc(v)) return wholeDigits(v);
    return decimal(v, 1);
}

WhyRows whyRows(const FlightScoreBreakdown& b) {
    WhyRows rows;
    rows.landing.push_back(
        {"Touchdown descent rate", signedNumber(b.touchdownVsFpm) + " fpm", scoreText(b.touchdownScore)});
    rows.landing.push_back({"Peak landing G", decimal(b.peakLandingG, 2), penaltyText(b.gPenalty)});
    rows.landing.push_back(
        {"Bounce", b.bounced ? (*b.bounced ? "Yes" : "No") : "Not known", penaltyText(b.bouncePenalty)});
    // The landing rows show contributions that may have a decimal, whereas this row shows the
    // whole approach score.
    rows.approach.push_back({"Descent-rate variation", number(b.madVsFpm) + " fpm", digits(b.approach)});
    return rows;
}

std::string percent(double fraction) { return wholeDigits(std::round(fraction * 100)) + "%"; }

std::string flightScoreLine(const FlightScoreBreakdown& b, const RatingConfiguration& c) {
    return "Flight " + digits(b.flight) + " is Landing " + percent(c.flightLandingWeight) + " + Approach " +
           percent(c.flightApproachWeight) + ". Your Pilot Rating combines your last " + digits(c.windowSize) +
           " eligible flights.";
}

std::string windowNote(const RatingConfiguration& c) {
    return "Each is taken from your last " + digits(c.windowSize) +
           " eligible flights. With a single eligible flight, Landing and Approach count " +
           percent(c.flightLandingWeight) + " each.";
}

// These sentences restate checks made in `FlightRatingEvaluation::evaluate`. Only the range figure
// follows the configuration, so a change to the other checks has to be carried over here by hand.
std::vector<std::string> qualifyingEvidence(const RatingConfiguration& c) {
    return {"The recording reached a landing, with the touchdown captured.",
            "The whole final approach was recorded: a descent long enough to measure, with no gap in the recording.",
            "Every descent-rate reading on the approach and at touchdown stayed within \u00b1" +
                number(c.scoringRangeFpm) + " fpm."};
}

std::optional<std::string> delta(std::optional<int> change) {
    if (!change) return std::nullopt;
    if (*change == 0) return "0";
    if (*change > 0) return "\u2191 +" + digits(*change);
    // Widened before negating, because the lowest int has no positive counterpart in int.
    return "\u2193 " + std::string(kMinus) + digits(-static_cast<long long>(*change));
}

// Gives no change when the latest flight was not scored. `ratingChangeLine` goes through here, so
// it and `latestNotScoredLine` never both produce a line for the same overview.
std::optional<std::string> fromLastDelta(const PilotRatingOverview& o) {
    if (o.latestNotScoredAt) return std::nullopt;
    return delta(o.fromLast);
}

std::optional<std::string> ratingChangeLine(const PilotRatingOverview& o, const ReviewDateFormat& dates) {
    const auto change = fromLastDelta(o);
    if (!change) return std::nullopt;
    if (!o.fromLastFlightAt) return "Change from the previous rating: " + *change;
    return "Change after your " + dates.format(*o.fromLastFlightAt, ReviewDateFormat::Style::dayMonth) +
           " flight: " + *change;
}

std::optional<std::string> latestNotScoredLine(const PilotRatingOverview& o, const ReviewDateFormat& dates) {
    if (!o.latestNotScoredAt) return std::nullopt;
    return "Your latest flight (" + dates.format(*o.latestNotScoredAt, ReviewDateFormat::Style::dayMonth) +
           ") wasn\u2019t scored, so your rating stayed at " + digits(o.rating) + ".";
}

std::string provisionalCaption(const PilotRatingOverview& o) {
    return "Provisional \u00b7 " + digits(o.scoredFlights) + " of " + digits(o.provisionalUntil) + " eligible flights";
}

std::optional<std::string> fullRatingHint(const PilotRatingOverview& o) {
    // Four scored flights against a threshold of five leave n = 1 and the singular wording; a
    // reached threshold leaves no hint even if the rating is still marked provisional.
    const long long n = static_cast<long long>(o.provisionalUntil) - o.scoredFlights;
    if (!o.isProvisional || n <= 0) return std::nullopt;
    return "Complete " + digits(n) + " more eligible flight" + (n == 1 ? "" : "s") + " for a full rating.";
}

std::optional<std::string> otherFlightsNote(int count) {
    if (count < 1) return std::nullopt;
    // One flight needs its own sentence because the pronoun and verbs change as well as the noun.
    if (count == 1)
        return "1 other recent flight didn't qualify. It stays in Flight History and doesn't move your rating.";
    return digits(count) +
           " other recent flights didn't qualify. They stay in Flight History and don't move your rating.";
}

std::string lastScoredHeader(const PilotRatingOverview& o, const ReviewDateFormat& dates) {
    if (!o.fromLastFlightAt) return "LAST SCORED FLIGHT";
    return "LAST SCORED FLIGHT \u00b7 " +
           upperCasedText(dates.format(*o.fromLastFlightAt, ReviewDateFormat::Style::dayMonth));
}

}  // namespace FlightReviewCopy
}  // namespace jovra
