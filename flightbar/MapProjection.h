#pragma once

#include "flightbar/FlightInstruments.h"

namespace jovra {

// The moving map's camera: where it looks, from how far, and which way is up.
struct MapCamera {
    double latitude = 0;
    double longitude = 0;
    double distance = 4000;  // metres; the viewport's height covers this much ground
    double heading = 0;      // degrees true at the top of the view
    bool operator==(const MapCamera&) const = default;
};

// Web-Mercator projection of a camera onto a viewport of `width` × `height` points
// (y down), rotated so the camera's heading points up.
class MapProjection {
public:
    MapProjection(const MapCamera& camera, double width, double height);

    // None for a coordinate the projection cannot place (non-finite, beyond the poles).
    std::optional<PointF> point(double latitude, double longitude) const;
    // The coordinate under a point of the viewport.
    std::pair<double, double> coordinate(const PointF& p) const;
    double metresPerPoint() const { return metresPerPoint_; }

    static constexpr double kMaxLatitude = 85.05112878;

private:
    MapCamera camera_;
    double width_;
    double height_;
    double metresPerPoint_;
    double scale_;  // points per unit of the normalised Mercator plane
    double centreX_;
    double centreY_;
    double cosH_;
    double sinH_;
};

}  // namespace jovra
