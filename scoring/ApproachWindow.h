#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "flight/FlightRecord.h"
#include "scoring/FlightDebrief.h"

namespace jovra {

// How steady the descent was in the last minute before touchdown. A window that was
// not measured has hasGap absent and every number 0; callers test hasGap alone.
struct ApproachWindow {
    enum class Trend { steepening, easing, steady };

    double windowStartT = 0;
    double touchdownT = 0;
    int sampleCount = 0;
    std::optional<bool> hasGap;
    bool recordInterrupted = false;
    double touchdownVsFpm = 0;
    double firstHalfMedianVsFpm = 0;
    double secondHalfMedianVsFpm = 0;
    double trendFpm = 0;
    Trend trend = Trend::steepening;
    double steepestVsFpm = 0;
    double steepestSecBeforeTouchdown = 0;
    double madVsFpm = 0;

    // With fromTopOfDescent the window starts where the final descent began rather than
    // a minute before touchdown.
    static ApproachWindow analyse(const FlightRecord& record, const FlightDebrief& debrief, bool fromTopOfDescent);
    // The same, given only the touchdown moment (all the analysis reads of a debrief).
    static ApproachWindow analyse(const FlightRecord& record, const std::optional<FlightMoment>& touchdown,
                                  bool fromTopOfDescent);

    static std::optional<double> lastTakeoff(const FlightRecord& record, double before);
    // max(last takeoff before the touchdown, touchdown − 60 s).
    static double nominalStart(const FlightRecord& record, double touchdown);
    // Track samples with finite time and V/S within [from, to], in time order.
    static std::vector<TrackSample> samples(const FlightRecord& record, double from, double to);
    static std::optional<std::size_t> topOfDescentIndex(const std::vector<TrackSample>& samples);
    static std::optional<double> lateStartSec(const FlightRecord& record, double touchdown);
    static double lastReadingAge(const FlightRecord& record, double windowStart, double touchdown);
    // (V/S, time) of every interval peak seen within [from, to], track first, then touchdowns.
    static std::vector<std::pair<double, double>> peakReadings(const FlightRecord& record, double from, double to);
    static bool peaksCoverWindow(const FlightRecord& record, double from, double to);

    friend bool operator==(const ApproachWindow&, const ApproachWindow&) = default;
};

}  // namespace jovra
