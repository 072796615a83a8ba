#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flight/FlightRecord.h"
#include "scoring/ApproachReplay.h"
#include "scoring/FlightProfile.h"

namespace jovra {

// Everything the approach replay shows that does not move: prepared once when it opens.
struct ApproachReplayScene {
    struct Coordinate {
        double lat = 0;
        double lon = 0;
        bool operator==(const Coordinate&) const = default;
    };
    using Polyline = std::vector<Coordinate>;

    Uuid id;
    ApproachReplay replay;
    std::string title;
    FlightProfile profile;                // of the replay window only
    std::vector<Polyline> flightLines;    // the whole flight, one per run
    std::vector<Polyline> approachLines;  // the window, one per run
    ApproachReplay::Region region;

    // None when the record has too few usable samples for a replay.
    static std::optional<ApproachReplayScene> make(const FlightRecord& record, std::optional<double> touchdownT,
                                                   std::string title);

    bool operator==(const ApproachReplayScene&) const = default;
};

}  // namespace jovra
