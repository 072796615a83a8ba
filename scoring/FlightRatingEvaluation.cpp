/*
 * Decides whether one stored flight counts toward the pilot rating and, when it does, scores it
 * from 0 to 100. `evaluate` works on a sanitised copy of the record and runs its checks in a fixed
 * order, so the first one that fails names the verdict. Landing points come first, then the range
 * check over the approach window, and the approach and weighted flight scores only after that
 * check passes. The small scoring functions keep no state and take their limits from the
 * configuration.
 */
#include "scoring/FlightRatingEvaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scoring/ApproachWindow.h"
#include "scoring/FlightDebrief.h"
#include "scoring/LandingRecord.h"
#include "scoring/TrackSanity.h"

namespace jovra {

namespace {

using E = PilotRatingEligibility;

// Not a number gives 0.
double clampPoints(double v) {
    // The negated comparison is what catches NaN, since `v < 0` would be false for it and let it
    // through.
    if (!(v >= 0)) return 0;
    return v > 100 ? 100 : v;
}

// Linear from 100 points at `full` down to 0 at `zero`.
double linearScore(double value, double full, double zero) {
    // The two end tests also keep the division from running when `full` equals `zero`. With full
    // 100 and zero 600, a value of 350 gives 100 - 250 * 100 / 500 = 50.
    if (value <= full) return 100;
    if (value >= zero) return 0;
    return clampPoints(100 - (value - full) * 100 / (zero - full));
}

// A missing or non-finite peak costs nothing. With start 1.5, full 2.5 and maximum 20, a peak of
// 2.0 costs 0.5 * 20 / 1 = 10 points.
double gPenalty(const RatingConfiguration& c, const std::optional<double>& peakG) {
    if (!peakG || !std::isfinite(*peakG) || *peakG <= c.gPenaltyStartG) return 0;
    if (*peakG >= c.gPenaltyFullG) return c.gPenaltyMax;
    return (*peakG - c.gPenaltyStartG) * c.gPenaltyMax / (c.gPenaltyFullG - c.gPenaltyStartG);
}

}  // namespace

std::string_view rawValue(PilotRatingEligibility eligibility) {
    switch (eligibility) {
    case E::eligible: return "eligible";
    case E::interrupted: return "interrupted";
    case E::noTouchdown: return "noTouchdown";
    case E::outsideScoringRange: return "outsideScoringRange";
    case E::approachOutsideScoringRange: return "approachOutsideScoringRange";
    case E::approachNotMeasured: return "approachNotMeasured";
    case E::gapInFinalMinute: return "gapInFinalMinute";
    case E::notDescending: return "notDescending";
    case E::gapBeforeFinalMinute: return "gapBeforeFinalMinute";
    }
    return "";
}

std::string_view rawValue(ApproachRangeCheck check) {
    return check == ApproachRangeCheck::fullRate ? "fullRate" : "oneHertz";
}

double touchdownScore(const RatingConfiguration& c, double touchdownVsFpm) {
    if (!std::isfinite(touchdownVsFpm)) return 0;
    return linearScore(std::abs(touchdownVsFpm), c.touchdownFullScoreFpm, c.touchdownZeroScoreFpm);
}

double approachScore(const RatingConfiguration& c, double madVsFpm) {
    // The deviation keeps its sign: it is never negative when it comes from a window.
    if (!std::isfinite(madVsFpm)) return 0;
    // Negative infinity must be stopped before this call, because it would pass the `value <=
    // full` test and score 100.
    return linearScore(madVsFpm, c.approachFullScoreMADFpm, c.approachZeroScoreMADFpm);
}

int ratingPoints(double score) {
    const double settled = std::round(score * 1e9) / 1e9;
    const double points = std::round(settled);
    // Both bounds are tested before the cast, since converting an out-of-range double to int is
    // undefined.
    if (!(points >= 0)) return 0;
    if (points > 100) return 100;
    return static_cast<int>(points);
}

FlightRatingEvaluation::RangeCheck FlightRatingEvaluation::checkScoringRange(const FlightRecord& record,
                                                                             const RatingConfiguration& c, double from,
                                                                             double to) {
    RangeCheck result;
    // A reading exactly at the limit is still inside, and a NaN reading never counts as outside.
    auto outside = [&c](double v) { return std::abs(v) > c.scoringRangeFpm; };
    for (const auto& s : ApproachWindow::samples(record, from, to))
        if (outside(s.vsFpm)) result.exceeded = true;
    for (const auto& [vs, t] : ApproachWindow::peakReadings(record, from, to))
        if (outside(vs)) result.exceeded = true;
    result.kind = ApproachWindow::peaksCoverWindow(record, from, to) ? ApproachRangeCheck::fullRate
                                                                     : ApproachRangeCheck::oneHertz;
    return result;
}

FlightRatingEvaluation FlightRatingEvaluation::evaluate(const FlightRecord& stored, const RatingConfiguration& c) {
    FlightRatingEvaluation ev;
    ev.id = stored.id;
    ev.startedAt = stored.startedAt;
    ev.ratingVersion = c.ratingVersion;
    // Returns a copy of `ev`, so every field a verdict should carry must be set before this is
    // called.
    auto verdict = [&ev](E e) {
        ev.eligibility = e;
        return ev;
    };

    const FlightRecord record = sanitised(stored).record;
    if (record.interrupted) return verdict(E::interrupted);

    const std::optional<LandingRecord> landing = LandingRecord::make(record);
    if (!landing) return verdict(E::noTouchdown);
    if (std::abs(landing->touchdownVsFpm) > c.scoringRangeFpm) return verdict(E::outsideScoringRange);

    const ApproachWindow window =
        ApproachWindow::analyse(record, FlightDebrief::touchdownMoment(record.events), /*fromTopOfDescent=*/true);
    if (!window.hasGap) return verdict(E::approachNotMeasured);
    if (*window.hasGap) return verdict(E::gapInFinalMinute);

    const double mad = window.madVsFpm;
    const double secondHalf = window.secondHalfMedianVsFpm;
    // A negative second-half median with an unusable deviation means not measured; a zero,
    // positive or NaN median means not descending.
    if (!(std::isfinite(mad) && mad >= 0) || !(std::isfinite(secondHalf) && secondHalf < 0))
        return verdict(secondHalf < 0 ? E::approachNotMeasured : E::notDescending);

    // An unknown late start becomes infinity, so it fails the gap test below instead of passing as
    // zero.
    const double lateStart =
        ApproachWindow::lateStartSec(record, window.touchdownT).value_or(std::numeric_limits<double>::infinity());
    const double readingAge = ApproachWindow::lastReadingAge(record, window.windowStartT, window.touchdownT);
    if (std::max(lateStart, readingAge) > c.finalMinuteStartGapSec) return verdict(E::gapBeforeFinalMinute);

    Scores scores;
    scores.touchdown = touchdownScore(c, landing->touchdownVsFpm);
    scores.gPenalty = gPenalty(c, landing->peakLandingG);
    scores.bouncePenalty = landing->bounced == true ? c.bouncePenaltyPoints : 0;
    scores.landing = clampPoints(scores.touchdown - scores.gPenalty - scores.bouncePenalty);

    const RangeCheck range = checkScoringRange(record, c, window.windowStartT, window.touchdownT);
    // Filled before the range verdict, so a flight rejected for its approach readings still
    // carries its inputs and landing score, but no `scores`.
    ev.inputs = Inputs{landing->touchdownVsFpm, landing->peakLandingG, landing->bounced, mad};
    ev.landingScore = scores.landing;
    ev.approachRangeCheck = range.kind;
    if (range.exceeded) return verdict(E::approachOutsideScoringRange);

    scores.approach = approachScore(c, mad);
    scores.flight = c.flightApproachWeight * scores.approach + c.flightLandingWeight * scores.landing;
    ev.scores = scores;
    return verdict(E::eligible);
}

}  // namespace jovra
