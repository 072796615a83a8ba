/*
 * Gathers the scoring results for one flight into a single value and words the advice and the
 * not-scored line. details() first derives the debrief, the rating evaluation and the landing from
 * the record, then combines them into the evidence, from which the debrief text follows. The other
 * records matter only for the landing to compare with and for the rating display.
 */
#include "review/FlightDetails.h"

#include "scoring/ApproachReplay.h"
#include "scoring/LandingRecord.h"
#include "scoring/RatingConfiguration.h"

namespace jovra {

PilotReview::FlightDetails PilotReview::details(const FlightRecord& record, const std::vector<FlightRecord>& records) {
    const RatingConfiguration configuration;
    FlightDebrief debrief = FlightDebrief::make(record);
    const FlightRatingEvaluation evaluation = FlightRatingEvaluation::evaluate(record, configuration);
    const std::optional<LandingRecord> landing = LandingRecord::make(record);
    std::optional<LandingRecord> previous;
    // The landing list of every record is built only when there is a type to compare by.
    if (landing && landing->aircraftICAO) {
        previous = LandingRecord::previousComparable(*landing, LandingRecord::all(records));
    }
    const bool incomplete = debrief.interrupted || debrief.hadTelemetryGap;
    std::optional<DebriefEvidence> evidence =
        DebriefEvidence::make(record.id, landing, previous, incomplete, evaluation.eligibility);

    // The initialisers must keep the order in which FlightDetails declares its members. bounced is
    // empty both when there is no landing and when the landing itself does not know.
    FlightDetails details{
        .record = record,
        .debrief = debrief,
        .profile = FlightProfile::make(record, debrief),
        .bounced = landing ? landing->bounced : std::nullopt,
        .breakdown = FlightScoreBreakdown::make(evaluation),
        .rating = PilotRatingDisplay::make(record, records),
        .evidence = evidence,
        .text = std::nullopt,
        .canReplay = false,
    };
    // Headline, explanation and advice all come from the same evidence, so the advice fits the
    // focus that the evidence settled on.
    if (evidence) {
        details.text = DebriefText{DebriefText::headlineFor(*evidence), DebriefText::explanationFor(*evidence),
                                   nextFlightAdvice(evidence->focus), false};
    }
    // Only the answer is kept and the replay itself is thrown away. ApproachReplayScene::make
    // gives up on the same test, so a true flag means the scene can be built for this record and
    // touchdown time. Without a touchdown the time stays empty and the replay is tried that way.
    if (record.track.size() >= 2) {
        std::optional<double> touchdownT;
        if (debrief.touchdown) touchdownT = debrief.touchdown->simTimeSec;
        details.canReplay = ApproachReplay::make(record, touchdownT).has_value();
    }
    return details;
}

std::string nextFlightAdvice(DebriefFocus focus) {
    switch (focus) {
    case DebriefFocus::touchdownRate: return "Work on the descent rate through the last part of the approach.";
    case DebriefFocus::buildComparableHistory:
        return "Fly the same aeroplane again so JOVRA can compare the whole approach.";
    case DebriefFocus::incompleteEvidence:
        return "Let the recording finish so JOVRA has the whole approach to measure.";
    }
    // Reached only by a value outside the cases above. With no default label, a compiler that
    // warns about unhandled enumerators can point out a newly added focus.
    return {};
}

std::optional<std::string> notScoredReason(PilotRatingEligibility eligibility) {
    switch (eligibility) {
    case PilotRatingEligibility::eligible: return std::nullopt;
    case PilotRatingEligibility::interrupted: return "Not scored: JOVRA stopped before this flight ended.";
    case PilotRatingEligibility::noTouchdown: return "Not scored: no touchdown was recorded.";
    case PilotRatingEligibility::outsideScoringRange: return "Not scored: the touchdown was outside the scoring range.";
    case PilotRatingEligibility::approachOutsideScoringRange:
        return "Not scored: the approach was outside the scoring range.";
    case PilotRatingEligibility::approachNotMeasured:
        return "Not scored: the final minute held no approach to measure.";
    case PilotRatingEligibility::gapInFinalMinute: return "Not scored: flight data stopped during the approach.";
    case PilotRatingEligibility::notDescending: return "Not scored: the final minute was not a descent.";
    case PilotRatingEligibility::gapBeforeFinalMinute: return "Not scored: recording missed the start of the approach.";
    }
    // As in nextFlightAdvice(), only a value outside the listed cases gets here.
    return std::nullopt;
}

}  // namespace jovra
