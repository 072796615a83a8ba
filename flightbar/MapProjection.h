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
    // A north-up view centred on a coordinate at `pointsPerUnit` of the normalised plane.
    static MapProjection northUp(double latitude, double longitude, double pointsPerUnit, double width, double height);

    // The normalised Web-Mercator plane: x runs 0…1 eastwards from the antimeridian,
    // y 0…1 southwards between the projection's poles.
    static double mercatorX(double longitude);
    static double mercatorY(double latitude);
    static double latitudeAtMercatorY(double y);

    // None for a coordinate the projection cannot place (non-finite, beyond the poles).
    std::optional<PointF> point(double latitude, double longitude) const;
    // The coordinate under a point of the viewport.
    std::pair<double, double> coordinate(const PointF& p) const;
    double metresPerPoint() const { return metresPerPoint_; }
    // The projection as an affine map of the normalised plane onto the viewport,
    // x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy, for drawing whole paths at once.
    // It does not wrap round the antimeridian: a caller shifts x by ±1 near the centre's
    // far side, see centreX().
    struct Affine {
        double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    };
    Affine planeToView() const;
    double centreX() const { return centreX_; }
    // How far, in points, the view's contents move from one camera to the other at most
    // (at a corner, where turning and zooming move them most); infinite when unknown.
    static double largestShift(const MapCamera& from, const MapCamera& to, double width, double height);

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
