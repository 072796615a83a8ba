/*
 * Turns measurements, dates and rating results into the English texts shown for a flight. The
 * numeric helpers share one path: reject missing or non-finite input with the dash, round, then
 * format through `std::to_chars`. The sentence builders further down put those pieces together and
 * return an empty optional where there is nothing to say. Apart from one constant caption built on
 * first use, no state is kept between calls.
 */
#include "scoring/FlightReviewCopy.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace jovra::FlightReviewCopy {
namespace {

// Magnitudes from here on do not fit a 64-bit integer; such figures read "—".
constexpr double kIntegerLimit = 9.2e18;

// The caller rounds first, because the cast alone drops the fraction and would turn 59.6 into 59.
std::optional<long long> wholeNumber(double roundedValue) {
    if (!std::isfinite(roundedValue) || std::abs(roundedValue) >= kIntegerLimit) return std::nullopt;
    return static_cast<long long>(roundedValue);
}

// Only appends an "s", so the singular must form its plural that way. Zero takes the plural: "0
// readings", "1 reading".
std::string plural(long long n, std::string_view singular) {
    std::string text = digits(n);
    text += ' ';
    text += singular;
    if (n != 1) text += 's';
    return text;
}

}  // namespace

std::string digits(long long value) {
    // The longest 64-bit value needs 20 characters with its sign, so the conversion cannot run out
    // of room and its error code is not tested.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // `std::to_chars` writes no terminating zero, so the length has to come from the returned
    // pointer.
    return std::string(buffer, result.ptr);
}

std::string wholeDigits(double wholeValue) {
    if (!std::isfinite(wholeValue)) return std::string(kMissing);
    // A double holds at most 309 integer digits.
    char buffer[400];
    // Formats the magnitude in fixed notation, which avoids exponents for large values. The sign
    // is put back afterwards, and only when the digits are not a lone "0", so -0.0 reads "0".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::abs(wholeValue), std::chars_format::fixed, 0);
    if (result.ec != std::errc{}) return std::string(kMissing);
    std::string text(buffer, result.ptr);
    if (wholeValue < 0 && text != "0") text.insert(0, 1, '-');
    return text;
}

std::string numberFormatter(double wholeValue) {
    const std::string plain = wholeDigits(wholeValue);
    if (plain == kMissing) return plain;
    const std::size_t sign = plain.front() == '-' ? 1 : 0;
    // The sign is left out of the count; otherwise "-123" would have three characters left after
    // its first one and become "-,123".
    const std::size_t n = plain.size() - sign;
    std::string out = plain.substr(0, sign);
    for (std::size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits still to come are a multiple of three. For 1234567 that
        // is at i = 1 (six left) and i = 4 (three left), giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += plain[sign + i];
    }
    return out;
}

std::string number(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return std::string(kMissing);
    // Negative results carry the plain "-" of `numberFormatter`, unlike those of `signedNumber`. A
    // value of -0.4 rounds to negative zero and reads "0".
    return numberFormatter(std::round(*value));
}

// The sign comes from the value before rounding, so 0.4 reads "+0", while exactly zero has no
// sign. The magnitude is formatted on its own so that the formatter adds no second minus.
std::string signedNumber(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return std::string(kMissing);
    std::string sign;
    if (*value > 0) sign = "+";
    if (*value < 0) sign = kMinus;
    return sign + numberFormatter(std::round(std::abs(*value)));
}

std::string decimal(std::optional<double> value, int fractionDigits) {
    if (!value || !std::isfinite(*value)) return std::string(kMissing);
    // Twenty decimals keep the text within the buffer: a sign, 309 integer digits, the point and
    // 20 decimals make 331 characters. Rounding is left to `std::to_chars`.
    const int precision = fractionDigits < 0 ? 0 : (fractionDigits > 20 ? 20 : fractionDigits);
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *value, std::chars_format::fixed, precision);
    if (result.ec != std::errc{}) return std::string(kMissing);
    std::string text(buffer, result.ptr);
    // A small negative value that prints as zero carries no sign.
    if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
    return text;
}

std::string duration(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return std::string(kMissing);
    // Rounding to whole seconds before splitting carries into the minutes: 119.6 becomes 120 and
    // reads "2:00", not "1:60". Minutes are not split into hours, so 3600 reads "60:00".
    const auto s = wholeNumber(std::round(*seconds));
    if (!s) return std::string(kMissing);
    const long long rest = *s % 60;
    return digits(*s / 60) + ":" + (rest < 10 ? "0" : "") + digits(rest);
}

std::string hoursMinutes(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return std::string(kMissing);
    // Rounded to whole minutes before the hour split, so 3599 seconds become 60 minutes and read
    // "1 H 0". Below an hour the bare minute count is returned without a unit, 1500 seconds giving
    // "25".
    const auto m = wholeNumber(std::round(seconds / 60));
    if (!m) return std::string(kMissing);
    if (*m < 60) return digits(*m);
    return digits(*m / 60) + " H " + digits(*m % 60);
}

std::string aircraft(const std::optional<std::string>& icao, const std::optional<std::string>& tail) {
    std::string out;
    // Walks pointers to avoid copying the optionals. Absent and empty parts are skipped, so a
    // separator appears only between two real parts.
    for (const auto* part : {&icao, &tail}) {
        if (!*part || (*part)->empty()) continue;
        if (!out.empty()) out += kSeparator;
        out += **part;
    }
    return out.empty() ? "Aircraft not recorded" : out;
}

// The current time is supplied by the caller; no clock is read here.
std::string dayAndTime(WallDate date, WallDate now, const ReviewDateFormat& dates) {
    const std::string day =
        dates.sameDay(date, now) ? std::string("Today") : dates.format(date, ReviewDateFormat::Style::day);
    return day + std::string(kSeparator) + dates.format(date, ReviewDateFormat::Style::time);
}

std::string trackSegments(long long count) { return plural(count, "track segment"); }

// Each sentence is added with a space before it unless it is the first. The closing sentence is
// added in every case, so the result is never empty.
std::string recordingNotes(const FlightDebrief& d) {
    std::string out;
    auto add = [&out](const std::string& note) {
        if (!out.empty()) out += ' ';
        out += note;
    };
    if (d.interrupted) {
        add("Recording ended early at " + duration(d.simDurationSec) +
            (d.touchdown ? std::string(".") : " \u2014 landing not captured."));
        if (d.hadTelemetryGap) add("The track has a telemetry gap.");
    }
    if (d.skippedSegmentCount > 0)
        add(trackSegments(d.skippedSegmentCount) + " skipped, so distance is a lower bound.");
    add("Figures reflect what was recorded.");
    return out;
}

// A missing distance returns before the "at least" mark is added, so the dash stands alone.
std::string distance(std::optional<double> nauticalMiles, bool isLowerBound) {
    if (!nauticalMiles || !std::isfinite(*nauticalMiles)) return std::string(kMissing);
    return (isLowerBound ? "\u2265 " : "") + decimal(nauticalMiles, 1);
}

// With no readings, the pause count alone decides the text, and no pauses means no text. Once
// there are readings, the pause count is not used.
std::optional<std::string> ignoredReadingsSummary(const std::vector<IgnoredReading>& readings,
                                                  long long simPauseCount) {
    using Reason = IgnoredReading::Reason;
    if (readings.empty()) {
        if (simPauseCount < 1) return std::nullopt;
        if (simPauseCount == 1) return "Sim paused once; readings around it ignored";
        return "Sim paused " + digits(simPauseCount) + " times; readings around them ignored";
    }
    // Distinct reasons are kept in order of first appearance, so the text follows the readings.
    // Data gap, sim paused, data gap gives "3 readings ignored (data gap, sim paused)".
    std::vector<Reason> seen;
    for (const auto& r : readings)
        if (std::find(seen.begin(), seen.end(), r.reason) == seen.end()) seen.push_back(r.reason);
    std::string reasons;
    for (Reason reason : seen) {
        if (!reasons.empty()) reasons += ", ";
        switch (reason) {
        case Reason::simPaused: reasons += "sim paused"; break;
        case Reason::dataGap: reasons += "data gap"; break;
        case Reason::implausible: reasons += "altitude didn\u2019t match"; break;
        }
    }
    return plural(static_cast<long long>(readings.size()), "reading") + " ignored (" + reasons + ")";
}

std::string recordedAt(const FlightDebrief& d, const ReviewDateFormat& dates) {
    using Style = ReviewDateFormat::Style;
    std::string out = "Recorded " + dates.format(d.startedAt, Style::longDay) + std::string(kSeparator) +
                      dates.format(d.startedAt, Style::time);
    // The end adds only a time, so a recording that runs past midnight still names just its
    // starting day.
    if (d.endedAt) out += " \u2013 " + dates.format(*d.endedAt, Style::time);
    if (d.interrupted) out += " \u00b7 ended early";
    return out;
}

std::string samplesLine(const FlightDebrief& d) {
    std::string out = numberFormatter(d.trackSampleCount) + " samples \u00b7 1 Hz \u00b7 " +
                      (d.hadTelemetryGap ? "telemetry gap" : "continuous");
    if (d.skippedSegmentCount > 0) out += std::string(kSeparator) + digits(d.skippedSegmentCount) + " segments skipped";
    return out;
}

std::string ratingBasis(const PilotRatingSnapshot& s, const RatingConfiguration& c) {
    // While the rating is provisional the count is measured against the provisional threshold;
    // afterwards the size of the window actually used is quoted.
    if (s.isProvisional)
        return "Provisional \u2014 " + digits(s.eligibleCountSoFar) + " of " + digits(c.provisionalUntil) +
               " scored flights so far.";
    return "Based on your last " + digits(s.windowCount) + " scored flights.";
}

std::string ratingUnchanged(const std::optional<PilotRatingSnapshot>& s) {
    if (!s) return "No rating yet. It starts with your first scored flight.";
    return (s->isProvisional ? "Provisional rating unchanged at " : "Rating unchanged at ") + digits(s->rating) + ".";
}

// Gives one sentence for each verdict of `FlightRatingEvaluation::evaluate`. A new verdict needs
// its own case here, because an unhandled one falls through to the same empty result as an
// eligible flight.
std::optional<std::string> notScoredReason(PilotRatingEligibility eligibility, const RatingConfiguration& c) {
    using E = PilotRatingEligibility;
    const std::string range = "\u00b1" + number(c.scoringRangeFpm) + " fpm scoring range";
    switch (eligibility) {
    case E::eligible: return std::nullopt;
    case E::interrupted: return "The recording was interrupted before the flight ended.";
    case E::noTouchdown: return "No touchdown was recorded.";
    case E::outsideScoringRange: return "The touchdown vertical speed was outside the rating's " + range + ".";
    case E::approachOutsideScoringRange:
        return "A vertical-speed reading on the final approach was outside the rating's " + range + ".";
    case E::approachNotMeasured: return "The final minute before touchdown did not hold enough descent to measure.";
    case E::gapInFinalMinute: return "Telemetry dropped out during the final approach.";
    case E::notDescending: return "The final minute before touchdown was not a descent.";
    case E::gapBeforeFinalMinute: return "The final approach was not recorded from its start.";
    }
    return std::nullopt;
}

const std::string& initialClimbLabel() {
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const std::string label = "V/S +" + digits(5) + " S";
    return label;
}

}  // namespace jovra::FlightReviewCopy
