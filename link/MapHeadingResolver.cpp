/*
 * Keeps the map's heading steady through slow or missing data and compares headings across north.
 * A usable track is normalised and held, and comparisons normalise both inputs before folding
 * their gap into a half turn.
 */
#include "link/MapHeadingResolver.h"

#include <cmath>

#include "link/Geo.h"

namespace jovra {

namespace {

bool usable(std::optional<double> v) { return v && std::isfinite(*v); }

}  // namespace

std::optional<double> MapHeadingResolver::resolve(std::optional<double> track, std::optional<double> groundSpeedKt) {
    // Below 1 kt the simulator's track is noise, so the map keeps what it had.
    if (usable(track) && usable(groundSpeedKt) && *groundSpeedKt > 1.0) {
        held_ = geo::normalizedDegrees(*track);
    }
    return held_;
}

double wrappedHeadingDifference(double a, double b) {
    // fmod keeps the sign of a − b, so d lies within one turn and a single correction is enough:
    // 350 − 10 gives 340, then −20.
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) {
        d -= 360.0;
    } else if (d < -180.0) {
        d += 360.0;
    }
    return d;
}

double headingDelta(std::optional<double> first, std::optional<double> second) {
    if (!usable(first) || !usable(second)) return 0.0;
    return wrappedHeadingDifference(geo::normalizedDegrees(*first), geo::normalizedDegrees(*second));
}

bool headingDiffers(std::optional<double> first, std::optional<double> second) {
    // Must come before headingDelta, whose 0 for a missing heading would read as no change.
    if (!usable(first) || !usable(second)) return true;
    return std::fabs(headingDelta(first, second)) > 5.0;
}

}  // namespace jovra
