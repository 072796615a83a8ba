#pragma once

#include <optional>

namespace jovra {

// Adaptive low-pass filter: smooth when the value rests, quick when it moves (the
// cutoff rises with the value's speed).
struct OneEuroFilter {
    double minCutoff = 1.0;  // Hz
    double beta = 0.0;
    double dCutoff = 1.0;  // Hz
    std::optional<double> filtered;
    double derivative = 0;
    std::optional<double> lastTime;

    OneEuroFilter() = default;
    OneEuroFilter(double minCutoff, double beta, double dCutoff) : minCutoff(minCutoff), beta(beta), dCutoff(dCutoff) {}

    // One step at time t (seconds); the first value, or a time that does not
    // advance, passes unchanged and restarts the speed estimate.
    double filter(double value, double t);
};

}  // namespace jovra
