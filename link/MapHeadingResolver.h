#pragma once

#include <optional>

namespace jovra {

// Which way the moving map points: the ground track while the aircraft moves faster
// than 1 kt, else the last such track, else nothing (north up).
class MapHeadingResolver {
public:
    // Takes the latest track (degrees true) and ground speed (knots), either may be absent.
    std::optional<double> resolve(std::optional<double> track, std::optional<double> groundSpeedKt);

    std::optional<double> held() const { return held_; }

    bool operator==(const MapHeadingResolver&) const = default;

private:
    std::optional<double> held_;  // degrees true in [0, 360)
};

// Signed difference first − second in [−180, 180]; 0 when either is absent or not finite.
double headingDelta(std::optional<double> first, std::optional<double> second);

// Whether two headings are more than 5 degrees apart; a missing or non-finite heading
// always differs, so the map redraws when its heading appears or goes.
bool headingDiffers(std::optional<double> first, std::optional<double> second);

// (a − b) reduced into [−180, 180]; shared by the map and the trail's turn rule.
double wrappedHeadingDifference(double a, double b);

}  // namespace jovra
