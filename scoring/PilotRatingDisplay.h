#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "flight/FlightRecord.h"
#include "scoring/FlightRatingEvaluation.h"
#include "scoring/PilotRatingTimeline.h"

namespace jovra {

// The rating state of one opened flight: the rating after it when it counted, else its
// verdict and the rating that stood before it.
struct PilotRatingDisplay {
    struct Scored {
        PilotRatingSnapshot snapshot;
        friend bool operator==(const Scored&, const Scored&) = default;
    };
    struct NotScored {
        PilotRatingEligibility eligibility = PilotRatingEligibility::noTouchdown;
        std::optional<PilotRatingSnapshot> ratingBefore;
        friend bool operator==(const NotScored&, const NotScored&) = default;
    };

    std::variant<Scored, NotScored> value;

    // The record is rated among `records`, replacing a stored copy of itself.
    static std::optional<PilotRatingDisplay> make(const FlightRecord& record, const std::vector<FlightRecord>& records);

    friend bool operator==(const PilotRatingDisplay&, const PilotRatingDisplay&) = default;
};

}  // namespace jovra
