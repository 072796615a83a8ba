/*
 * Turns the debrief, rating and score values of one flight into labelled strings for the review
 * cards. Number and time formatting is left to FlightReviewCopy; the code here decides which
 * figures appear, in which order, and when a unit or note goes with them. The landing and takeoff
 * cards each have a pair of functions, one giving the cells and the other the sentence that stands
 * in for them. The functions share no state, so they can be called in any order.
 */
#include "review/FlightDetailsFigures.h"

#include <algorithm>
#include <cmath>

#include "review/ReviewPaneText.h"
#include "scoring/FlightReviewCopy.h"
#include "scoring/RatingConfiguration.h"

namespace jovra::FlightDetailsFigures {

namespace C = FlightReviewCopy;

namespace {
// False for an absent value, NaN and infinity alike, so unitFor() drops the unit in all three
// cases.
bool finite(std::optional<double> value) { return value && std::isfinite(*value); }

// A unit shows only beside a value that is there.
std::string unitFor(std::optional<double> value, const char* unit) { return finite(value) ? unit : ""; }

std::string markerCaption(const FlightProfile& profile, const char* prefix,
                          const std::optional<FlightProfile::Marker>& marker) {
    return marker ? prefix + C::duration(profile.elapsed(marker->t)) : std::string();
}

std::string plain(int value) { return C::digits(value); }
}  // namespace

int metricColumns(double width, int cells) {
    constexpr double kMinimum = 64;
    constexpr double kSpacing = 10;
    if (cells <= 0) return 1;
    // n columns take n * 64 + (n - 1) * 10 points, so adding one gap to the width makes it
    // divisible by 74: a width of 286 gives 296 / 74 = 4 columns, while 285 gives 3. A width that
    // is not finite falls back to one column.
    const double fit = std::isfinite(width) ? std::floor((width + kSpacing) / (kMinimum + kSpacing)) : 1;
    // The clamp works on doubles before the cast, so a huge width cannot overflow the int. The
    // early return for no cells keeps the upper bound at 1 or more, as std::clamp needs its bounds
    // in order.
    return static_cast<int>(std::clamp(fit, 1.0, static_cast<double>(cells)));
}

std::string landingCaption(const FlightProfile& profile) { return markerCaption(profile, "TDN ", profile.touchdown); }
std::string takeoffCaption(const FlightProfile& profile) { return markerCaption(profile, "T/O ", profile.takeoff); }

std::optional<std::string> landingMissing(const FlightDebrief& debrief) {
    if (debrief.touchdown) return std::nullopt;
    // In an interrupted recording the landing may have come after the end, so the sentence names
    // the recording and not the detection.
    return debrief.interrupted ? "Not recorded \u2014 the recording ended early."
                               : "Touchdown not detected in this recording.";
}

std::string touchdownReadout(const FlightDebrief& debrief) {
    return debrief.touchdown ? C::signedNumber(debrief.touchdown->vsFpm) : std::string(C::kMissing);
}

std::string touchdownSpoken(const FlightDebrief& debrief) { return touchdownReadout(debrief) + " feet per minute"; }

// Empty exactly when landingMissing() returns a sentence. With a touchdown all five cells are
// there, and a missing figure changes only the cell's text.
std::vector<Cell> landingCells(const FlightDebrief& debrief, std::optional<bool> bounced) {
    if (!debrief.touchdown) return {};
    const auto& td = *debrief.touchdown;
    return {
        {"IAS", C::number(td.iasKt), unitFor(td.iasKt, "KT")},
        {"GS", C::number(td.gsKt), unitFor(td.gsKt, "KT")},
        {"G", C::decimal(td.gLoad, 2), ""},
        {"PEAK G", C::decimal(debrief.peakLandingG, 2), ""},
        {"BOUNCE", bounced ? (*bounced ? "Yes" : "No") : std::string(C::kMissing), ""},
    };
}

// For a given debrief, either this gives a sentence or takeoffCells() gives cells, never both.
std::optional<std::string> takeoffMissing(const FlightDebrief& debrief) {
    if (debrief.takeoff) return std::nullopt;
    return "Takeoff not detected in this recording.";
}

std::vector<Cell> takeoffCells(const FlightDebrief& debrief) {
    if (!debrief.takeoff) return {};
    const auto& to = *debrief.takeoff;
    return {
        {"IAS", C::number(to.iasKt), unitFor(to.iasKt, "KT")},
        {"GS", C::number(to.gsKt), unitFor(to.gsKt, "KT")},
        {C::initialClimbLabel(), C::signedNumber(debrief.initialClimbVsFpm), unitFor(debrief.initialClimbVsFpm, "FPM")},
        {"ALT", C::number(to.altFt), unitFor(to.altFt, "FT IND")},
    };
}

std::optional<RatingBlock> ratingBlock(const std::optional<PilotRatingDisplay>& rating) {
    if (!rating) return std::nullopt;
    const RatingConfiguration configuration;
    if (const auto* scored = std::get_if<PilotRatingDisplay::Scored>(&rating->value))
        return RatingBlock{"AFTER THIS FLIGHT", scored->snapshot.rating,
                           C::ratingBasis(scored->snapshot, configuration), std::nullopt};
    // std::get throws if the variant holds another type, so a new kind of rating display has to be
    // handled before this line.
    const auto& notScored = std::get<PilotRatingDisplay::NotScored>(rating->value);
    // This is the reason from FlightReviewCopy, which takes the configuration, not the short line
    // of the same name in FlightDetails.cpp.
    std::string text = C::notScoredReason(notScored.eligibility, configuration).value_or("");
    // The blank goes in only after a reason; without one the text begins directly with the
    // unchanged rating.
    text += (text.empty() ? "" : " ") + C::ratingUnchanged(notScored.ratingBefore);
    return RatingBlock{"NOT SCORED", std::nullopt, text,
                       "Not scored is not a zero: this flight does not count toward the rating."};
}

std::string ratingSpoken(int rating) { return plain(rating) + " out of 100"; }

std::vector<Cell> scoreCells(const FlightScoreBreakdown& breakdown) {
    return {
        {"LANDING", plain(breakdown.landing), "/ 100"},
        {"APPROACH", plain(breakdown.approach), "/ 100"},
        {"FLIGHT", plain(breakdown.flight), "/ 100"},
    };
}

// The last field of a row marks it as emphasised: the detail rows are plain, and each group ends
// with an emphasised total that has no measured value.
Breakdown breakdown(const FlightScoreBreakdown& scores) {
    const auto rows = C::whyRows(scores);
    Breakdown out;
    for (const auto& row : rows.landing) out.landing.push_back({row.label, row.measured, row.effect, false});
    out.landing.push_back({"Landing", "", plain(scores.landing), true});
    if (scores.landingHeldAtLimit) out.limitNote = "Landing scores are limited to 0\u2013100.";
    for (const auto& row : rows.approach) out.approach.push_back({row.label, row.measured, row.effect, false});
    out.approach.push_back({"Approach", "", plain(scores.approach), true});
    out.flightLine = C::flightScoreLine(scores, RatingConfiguration{});
    return out;
}

std::vector<LedgerRowModel> ledgerRows(const FlightDebrief& d) {
    // Skipped segments make the distance a minimum. Without a distance there is nothing to bound,
    // so no note appears however many segments were skipped.
    const bool lowerBound = d.skippedSegmentCount > 0 && d.distanceNm.has_value();
    // The fourth field is the row's note. The last row uses it for the ignored-readings summary,
    // which evidenceRows() also adds to its list.
    return {
        {"Duration", C::duration(d.simDurationSec), "", ""},
        {"Airborne", C::duration(d.airborneSec), "", ""},
        {"Distance", C::distance(d.distanceNm, lowerBound), unitFor(d.distanceNm, "NM"),
         lowerBound ? "Lower bound \u2014 " + C::trackSegments(d.skippedSegmentCount) + " skipped" : ""},
        {"Max altitude", C::number(d.maxAltFt), unitFor(d.maxAltFt, "FT IND"), ""},
        {"Max IAS", C::number(d.maxIasKt), unitFor(d.maxIasKt, "KT"), ""},
        {"Average IAS", C::number(d.averageIasKt), unitFor(d.averageIasKt, "KT"), ""},
        {"Average GS", C::number(d.averageGsKt), unitFor(d.averageGsKt, "KT"), ""},
        {"Max climb", C::signedNumber(d.maxVsFpm), unitFor(d.maxVsFpm, "FPM"), ""},
        {"Max descent", C::signedNumber(d.minVsFpm), unitFor(d.minVsFpm, "FPM"),
         C::ignoredReadingsSummary(d.ignoredReadings, d.simPauseCount).value_or("")},
    };
}

std::vector<std::string> evidenceRows(const FlightDebrief& debrief, const DebriefEvidence& evidence) {
    auto rows = C::debriefRows(evidence);
    // The summary is empty when there is nothing to report, and the list then stays as
    // FlightReviewCopy made it.
    if (auto ignored = C::ignoredReadingsSummary(debrief.ignoredReadings, debrief.simPauseCount))
        rows.push_back(std::move(*ignored));
    return rows;
}

std::string evidenceToggleTitle(bool showing) { return showing ? "Hide evidence" : "Based on"; }

std::array<std::string, 3> footerLines(const FlightDebrief& debrief) {
    return {C::recordedAt(debrief), C::samplesLine(debrief), ReviewPaneText::kFooter};
}

}  // namespace jovra::FlightDetailsFigures
