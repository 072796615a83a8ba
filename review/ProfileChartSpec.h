#pragma once

#include <optional>

#include "review/ChartSpec.h"
#include "scoring/FlightProfile.h"

namespace jovra {

// What the altitude profile chart draws for one profile and scrub state: the runs as
// filled series with a line on top, gap bands, takeoff, touchdown and early-end markers,
// the peak label while nobody scrubs, and the scrub rule (and point when one is close).
struct ProfileChartSpec {
    // `drawnAt` places the scrub point elsewhere while it glides to the nearest point.
    static ChartSpec make(const FlightProfile& profile, std::optional<double> peakLabelFt, std::optional<double> scrubT,
                          double scrubToleranceSec, std::optional<FlightProfile::Point> drawnAt = std::nullopt);
    // The label over the peak: the given altitude, else the peak's own, then " FT IND".
    static std::string peakLabel(const FlightProfile::Marker& peak, std::optional<double> peakLabelFt);
};

}  // namespace jovra
