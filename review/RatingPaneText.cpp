/*
 * Turns a rating overview and its configuration into the finished strings and small rows of the
 * pilot-rating page. The functions are independent and keep no state, so they can be called in any
 * order. Optional inputs decide between a value and a fallback text, and wording shared with other
 * pages comes from FlightReviewCopy. Texts for the screen and texts for accessibility are built
 * separately, since their fallbacks differ.
 */
#include "review/RatingPaneText.h"

#include "scoring/FlightReviewCopy.h"
#include "scoring/FlightScoreBreakdown.h"
#include "scoring/UnicodeText.h"

namespace jovra::RatingPaneText {

using FlightReviewCopy::digits;

// Only exactly one flight takes the singular, so zero gives "0 ELIGIBLE FLIGHTS".
std::string eligibleCount(const std::optional<PilotRatingOverview>& overview) {
    if (!overview) return {};
    return digits(overview->scoredFlights) + " ELIGIBLE FLIGHT" + (overview->scoredFlights == 1 ? "" : "S");
}

std::string noRatingSentence(const RatingConfiguration& configuration) {
    return "Your rating starts with your first eligible flight and stays provisional until you have " +
           digits(configuration.provisionalUntil) + ".";
}

// The provisional caption is upper-cased here to match the other branch, whose literal already is.
std::string basis(const PilotRatingOverview& overview) {
    if (overview.isProvisional) return upperCasedText(FlightReviewCopy::provisionalCaption(overview));
    // The flights actually in the window, which may be fewer than the scored ones.
    return "BASED ON YOUR LAST " + digits(static_cast<long long>(overview.recent.size())) + " ELIGIBLE FLIGHTS";
}

// None in two cases: the rating is no longer provisional, or fullRatingHint has nothing to say.
// kUntilThen starts with a space, so it joins the hint directly.
std::optional<std::string> provisionalHint(const PilotRatingOverview& overview) {
    if (!overview.isProvisional) return std::nullopt;
    const auto hint = FlightReviewCopy::fullRatingHint(overview);
    if (!hint) return std::nullopt;
    return *hint + kUntilThen;
}

// The consistency text depends on whether that component has points yet. With points and a window
// of 10 it reads "How close your last 10 eligible flights were to each other."; without points it
// names the minimum number of flights instead.
std::vector<ComponentRow> componentRows(const PilotRatingOverview& overview, const RatingConfiguration& configuration) {
    const std::string consistency =
        overview.consistency.points
            ? "How close your last " + digits(configuration.windowSize) + " eligible flights were to each other."
            : "Available after " + digits(configuration.consistencyMinimumFlights) + " eligible flights.";
    return {
        {"Landing", overview.landing, "Touchdown descent rate, peak landing G and bounce."},
        {"Approach", overview.approach, "How steady your descent rate was through the final approach."},
        {"Consistency", overview.consistency, consistency},
    };
}

// A missing ident and an empty one give the same text here, unlike in flightAccessibilityLabel.
std::string arrival(const PilotRatingOverview::Flight& flight) {
    return flight.arrivalIdent && !flight.arrivalIdent->empty() ? *flight.arrivalIdent : "Not recorded";
}

// The separator is added together with the aircraft, so a flight without one shows the date alone.
std::string flightSubline(const PilotRatingOverview::Flight& flight, const ReviewDateFormat& dates) {
    std::string text = dates.format(flight.startedAt, ReviewDateFormat::Style::dayMonth);
    if (flight.aircraftICAO) text += std::string(FlightReviewCopy::kSeparator) + *flight.aircraftICAO;
    return text;
}

// The local string hides the function arrival(), whose fallback "Not recorded" would not say what
// is missing when heard without the page.
std::string flightAccessibilityLabel(const PilotRatingOverview::Flight& flight, const ReviewDateFormat& dates) {
    // Spoken, an ident stored as empty text stays empty; only a missing one is named.
    const std::string arrival = flight.arrivalIdent ? *flight.arrivalIdent : "Arrival not recorded";
    return arrival + ", " + dates.format(flight.startedAt, ReviewDateFormat::Style::dayMonth);
}

std::string flightAccessibilityValue(const PilotRatingOverview::Flight& flight) {
    return "Landing " + digits(flight.landing) + ", approach " + digits(flight.approach) + ", flight " +
           digits(flight.flight);
}

std::vector<FigureTile> progressFigures(const PilotRatingOverview& overview, const ReviewDateFormat& dates) {
    // The dash and the missing flag come from the same test, so a tile can't show a dash while
    // claiming to have a value.
    auto tile = [](std::optional<std::string> value, std::string caption) {
        const bool missing = !value;
        return FigureTile{missing ? std::string(FlightReviewCopy::kMissing) : *value, missing, std::move(caption)};
    };
    return {
        tile(FlightReviewCopy::delta(overview.sinceFirst), "SINCE FIRST"),
        tile(FlightReviewCopy::delta(overview.fromLast), FlightReviewCopy::lastScoredHeader(overview, dates)),
        tile(overview.highestFull ? std::optional(digits(*overview.highestFull)) : std::nullopt, "HIGHEST FULL RATING"),
    };
}

bool hasProvisionalPoint(const PilotRatingOverview& overview) {
    for (const auto& point : overview.progress)
        if (point.isProvisional) return true;
    return false;
}

// Counts the plotted progress points, the same ones that progressAccessibilityValue reads out, not
// the rating window that basis() counts.
std::string progressAccessibilityLabel(const PilotRatingOverview& overview) {
    return "Pilot Rating over your last " + digits(static_cast<long long>(overview.progress.size())) +
           " eligible flights";
}

// Ratings in stored order: 71 and 74 give "71, 74". The comma depends on the text so far being
// empty, so the first rating gets none, and no points give an empty string.
std::string progressAccessibilityValue(const PilotRatingOverview& overview) {
    std::string text;
    for (const auto& point : overview.progress) text += (text.empty() ? "" : ", ") + digits(point.rating);
    return text;
}

// The names and their order match componentRows, so a share can be set beside its component.
std::vector<ComponentShare> componentShares(const RatingConfiguration& configuration) {
    return {
        {"Landing", FlightReviewCopy::percent(configuration.landingWeight)},
        {"Approach", FlightReviewCopy::percent(configuration.approachWeight)},
        {"Consistency", FlightReviewCopy::percent(configuration.consistencyWeight)},
    };
}

}  // namespace jovra::RatingPaneText
