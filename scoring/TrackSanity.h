#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "flight/FlightRecord.h"

namespace jovra {

// A vertical-speed reading that the track sanity check set aside.
struct IgnoredReading {
    enum class Reason { simPaused, dataGap, implausible };

    double simTimeSec = 0;
    double vsFpm = 0;
    Reason reason = Reason::implausible;

    bool operator==(const IgnoredReading&) const = default;
};

// "simPaused", "dataGap", "implausible".
std::string_view reasonText(IgnoredReading::Reason reason);

struct SanitisedRecord {
    FlightRecord record;                  // the cleaned copy
    std::vector<IgnoredReading> ignored;  // in track order, at most one per point
};

// Replaces vertical-speed readings that disagree with the climb rate the altitudes
// imply; the stored record itself is never changed.
SanitisedRecord sanitised(const FlightRecord& record);

// Vertical speed implied by the altitudes of point i and its neighbours within 3 s.
std::optional<double> derivedVerticalSpeed(const std::vector<TrackSample>& track, std::size_t i);

// The finite vsFpm of the nearer neighbouring point (the earlier one on a tie).
std::optional<double> neighbourVerticalSpeed(const std::vector<TrackSample>& track, std::size_t i);

// Smallest and largest finite vsFpm or vsPeakFpm over the whole track.
std::optional<std::pair<double, double>> verticalSpeedRange(const FlightRecord& record);

}  // namespace jovra
