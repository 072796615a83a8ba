/*
 * Smooths a stream of timed samples in two stages: a smoothed speed estimate sets the cutoff that
 * then smooths the value.
 */
#include "link/OneEuroFilter.h"

#include <cmath>
#include <numbers>

namespace jovra {

namespace {

// Weight of the newest sample, between 0 and 1: a 1 Hz cutoff and a 0.01 s step give about 0.059.
double smoothingFactor(double cutoff, double dt) { return 1.0 / (1.0 + 1.0 / (2.0 * std::numbers::pi * cutoff * dt)); }

}  // namespace

double OneEuroFilter::filter(double value, double t) {
    double result = value;
    if (filtered && lastTime && t > *lastTime) {
        const double dt = t - *lastTime;
        const double ad = smoothingFactor(dCutoff, dt);
        // Speed is measured against the previous output, so this must run before filtered is
        // overwritten.
        derivative = ad * (value - *filtered) / dt + (1 - ad) * derivative;
        const double cutoff = minCutoff + beta * std::fabs(derivative);
        const double a = smoothingFactor(cutoff, dt);
        result = a * value + (1 - a) * *filtered;
    } else {
        derivative = 0;
    }
    filtered = result;
    lastTime = t;
    return result;
}

}  // namespace jovra
