/*
 * Turns a review summary into finished strings: the placeholder's message, the rating lines, and
 * the last flight's header, route, distance and figures. Each function works from its arguments
 * alone; the current time and the calendar come in as parameters, so day labels can be checked
 * against chosen instants. A missing figure stays an empty optional in the stat cells, while a
 * missing airport becomes a dash right here.
 */
#include "review/ReviewPaneText.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "review/ReviewWidgetText.h"
#include "scoring/FlightReviewCopy.h"
#include "scoring/UnicodeText.h"

namespace jovra::ReviewPaneText {

using FlightReviewCopy::digits;

std::string emptyMessage(const PilotReview::Summary& review) {
    // The countdown is asked first, so a summary that is both finalising and recording shows the
    // finalising text. An empty result from it doubles as the test for the other states.
    if (const auto countdown = finalisingCountdown(review))
        return "Black box: finalising, " + *countdown + ". Remain stopped while JOVRA completes your flight record.";
    if (review.recording) return "Recording this flight. Your review appears after you land and stop for a minute.";
    return "Each flight is recorded from takeoff to landing, with nothing to press. "
           "Your Pilot Rating appears after your first scored landing.";
}

std::optional<std::string> finalisingCountdown(const PilotReview::Summary& review) {
    if (review.blackBox.kind != BlackBoxState::Kind::finalising) return std::nullopt;
    return ReviewWidgetText::countdown(review.blackBox.remainingSec);
}

std::string ratingBasis(const PilotReview::Summary::Rating& rating) {
    if (rating.isProvisional)
        return "PROVISIONAL \u00b7 " + digits(rating.scoredFlights) + " OF " + digits(rating.provisionalUntil) +
               " SCORED FLIGHTS";
    return "BASED ON YOUR LAST " + digits(rating.windowCount) + " ELIGIBLE FLIGHTS";
}

std::optional<std::string> ratingDelta(std::optional<int> delta) {
    // Zero counts as no change. Otherwise the arrow carries the sign, so -4 becomes a down arrow
    // and 4.
    if (!delta || *delta == 0) return std::nullopt;
    // The magnitude in 64 bits, so the lowest int has one too.
    const long long value = *delta;
    return value > 0 ? "\u25b2 " + digits(value) : "\u25bc " + digits(-value);
}

std::string dateLabel(WallDate date, WallDate now, const ReviewDateFormat& dates) {
    using std::chrono::hours;
    const std::string time = dates.format(date, ReviewDateFormat::Style::time);
    if (dates.sameDay(date, now)) return "TODAY " + time;
    // The day before is 23, 24 or 25 hours long across a clock change; the latest of
    // these instants that is no longer today lies in it.
    for (const auto back : {hours(23), hours(24), hours(25)}) {
        // At 23:30 on a 25-hour day, going back 23 or 24 hours still lands in today, and only the
        // third try reaches yesterday. The loop stops at the first instant outside today, because
        // after a 23-hour day a longer step could skip past yesterday.
        const WallDate candidate = now - back;
        if (dates.sameDay(candidate, now)) continue;
        if (dates.sameDay(date, candidate)) return "YESTERDAY " + time;
        break;
    }
    return upperCasedText(dates.format(date, ReviewDateFormat::Style::fixedDayMonthTime));
}

std::string lastFlightHeader(const PilotReview::Summary::LastFlight& last, WallDate now,
                             const ReviewDateFormat& dates) {
    const std::string date = dateLabel(last.startedAt, now, dates);
    return last.aircraft ? *last.aircraft + std::string(FlightReviewCopy::kSeparator) + date : date;
}

std::string routeAirport(const std::optional<std::string>& ident) {
    return ident ? *ident : std::string(FlightReviewCopy::kMissing);
}

std::string durationAndDistance(const PilotReview::Summary::LastFlight& last) {
    std::vector<std::string> parts;
    if (last.durationMinutes) parts.push_back(digits(*last.durationMinutes) + " MIN");
    if (last.distanceNM) {
        // The choice of format looks at the value before rounding: 9.96 reads 10.0 NM.
        const bool small = *last.distanceNM < 10;
        parts.push_back(FlightReviewCopy::decimal(*last.distanceNM, small ? 1 : 0) + " NM");
    }
    std::string text;
    // An empty text marks the first part, so the separator comes only between two parts and a lone
    // part stands without it.
    for (const auto& part : parts) text += (text.empty() ? "" : std::string(FlightReviewCopy::kSeparator)) + part;
    return text;
}

std::vector<StatCell> lastFlightStats(const PilotReview::Summary::LastFlight& last) {
    // The formatter runs only on a present value. The cell is kept either way, so the result has
    // the same four cells in the same order.
    auto present = [](const auto& value, auto format) -> std::optional<std::string> {
        if (!value) return std::nullopt;
        return format(*value);
    };
    return {
        {"TOUCHDOWN V/S", present(last.touchdownVsFpm, [](double v) { return FlightReviewCopy::signedNumber(v); }),
         "FPM"},
        {"PEAK LANDING G", present(last.peakLandingG, [](double v) { return FlightReviewCopy::decimal(v, 2); }), "G"},
        {"TOUCHDOWN IAS", present(last.touchdownIasKt, [](double v) { return FlightReviewCopy::number(v); }), "KT"},
        {"AIRBORNE", present(last.airborneMinutes, [](std::int64_t v) { return digits(v); }), "MIN"},
    };
}

}  // namespace jovra::ReviewPaneText
