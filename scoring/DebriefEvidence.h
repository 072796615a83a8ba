#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flight/Uuid.h"
#include "scoring/FlightRatingEvaluation.h"
#include "scoring/LandingRecord.h"

namespace jovra {

// This touchdown against the previous comparable one.
enum class DebriefDirection { firmer, gentler, similar };
// What the next flight should work on.
enum class DebriefFocus { touchdownRate, buildComparableHistory, incompleteEvidence };

std::string_view rawValue(DebriefDirection direction);
std::string_view rawValue(DebriefFocus focus);

// The comparison facts behind the written debrief of one flight.
struct DebriefEvidence {
    int schemaVersion = 1;
    std::optional<std::string> aircraftICAO;
    long long touchdownVsFpm = 0;  // rounded, halves away from zero
    std::optional<long long> previousTouchdownVsFpm;
    std::optional<DebriefDirection> touchdownDirection;
    std::optional<bool> bounced;
    bool evidenceIncomplete = false;
    DebriefFocus focus = DebriefFocus::buildComparableHistory;
    std::optional<PilotRatingEligibility> notScored;  // absent for a flight that counted

    // Absent without a landing or with a touchdown V/S that is not finite.
    static std::optional<DebriefEvidence> make(const std::optional<LandingRecord>& landing,
                                               const std::optional<LandingRecord>& previous, bool evidenceIncomplete,
                                               std::optional<PilotRatingEligibility> eligibility);
    // The review also passes the flight's id; the evidence does not depend on it.
    static std::optional<DebriefEvidence> make(const Uuid& flightID, const std::optional<LandingRecord>& landing,
                                               const std::optional<LandingRecord>& previous, bool evidenceIncomplete,
                                               std::optional<PilotRatingEligibility> eligibility);

    friend bool operator==(const DebriefEvidence&, const DebriefEvidence&) = default;
};

struct DebriefText {
    std::string headline;
    std::string explanation;
    std::string nextFlight;
    bool aiAssisted = false;

    static std::string headlineFor(const DebriefEvidence& evidence);
    static std::string explanationFor(const DebriefEvidence& evidence);

    friend bool operator==(const DebriefText&, const DebriefText&) = default;
};

namespace FlightReviewCopy {
// "+" and the digits for zero and above, "−" (U+2212) and the magnitude below; no grouping.
std::string signedInteger(long long value);
std::vector<std::string> debriefRows(const DebriefEvidence& evidence);
std::optional<std::string> notCountedNote(const DebriefEvidence& evidence);
}  // namespace FlightReviewCopy

}  // namespace jovra
