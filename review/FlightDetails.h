#pragma once

#include <optional>
#include <string>

#include "flight/FlightRecord.h"
#include "review/PilotReview.h"
#include "scoring/DebriefEvidence.h"
#include "scoring/FlightDebrief.h"
#include "scoring/FlightProfile.h"
#include "scoring/FlightRatingEvaluation.h"
#include "scoring/FlightScoreBreakdown.h"
#include "scoring/PilotRatingDisplay.h"

namespace jovra {

// Everything the flight-details screen shows of one stored flight, built once per
// request on the review queue.
struct PilotReview::FlightDetails {
    FlightRecord record;
    FlightDebrief debrief;
    FlightProfile profile;
    std::optional<bool> bounced;
    std::optional<FlightScoreBreakdown> breakdown;
    std::optional<PilotRatingDisplay> rating;
    std::optional<DebriefEvidence> evidence;
    std::optional<DebriefText> text;  // present exactly when evidence is
    bool canReplay = false;
};

// The advice for the next flight that goes with a debrief's focus.
std::string nextFlightAdvice(DebriefFocus focus);

// The short line with which the review's last-flight card says why a flight does not
// count for the rating; none for an eligible flight.
std::optional<std::string> notScoredReason(PilotRatingEligibility eligibility);

}  // namespace jovra
