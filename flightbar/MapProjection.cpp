#include "flightbar/MapProjection.h"

#include "link/Geo.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace jovra {
namespace {

double clampLatitude(double latitude) {
    return std::fmax(-MapProjection::kMaxLatitude, std::fmin(MapProjection::kMaxLatitude, latitude));
}

// One unit of the plane spans the parallel's circumference at the latitude.
double circumference(double latitude) {
    return 2 * std::numbers::pi * geo::kMeanEarthRadiusMetres * std::cos(latitude * geo::kRadiansPerDegree);
}

}  // namespace

double MapProjection::mercatorX(double longitude) { return (longitude + 180.0) / 360.0; }

double MapProjection::mercatorY(double latitude) {
    const double phi = latitude * geo::kRadiansPerDegree;
    return 0.5 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / (2 * std::numbers::pi);
}

double MapProjection::latitudeAtMercatorY(double y) {
    return std::atan(std::sinh(std::numbers::pi * (1 - 2 * y))) * geo::kDegreesPerRadian;
}

MapProjection MapProjection::northUp(double latitude, double longitude, double pointsPerUnit, double width,
                                     double height) {
    const double lat = clampLatitude(latitude);
    const double distance = circumference(lat) / pointsPerUnit * std::fmax(height, 1.0);
    MapProjection projection(MapCamera{latitude, longitude, distance, 0}, width, height);
    projection.scale_ = pointsPerUnit;  // exactly, not through the camera's distance
    return projection;
}

MapProjection::MapProjection(const MapCamera& camera, double width, double height)
    : camera_(camera), width_(width), height_(height) {
    const double lat = clampLatitude(camera.latitude);
    metresPerPoint_ = camera.distance / std::fmax(height, 1.0);
    scale_ = circumference(lat) / metresPerPoint_;
    centreX_ = mercatorX(camera.longitude);
    centreY_ = mercatorY(lat);
    cosH_ = std::cos(camera.heading * geo::kRadiansPerDegree);
    sinH_ = std::sin(camera.heading * geo::kRadiansPerDegree);
}

MapProjection::Affine MapProjection::planeToView() const {
    const double c = scale_ * cosH_;
    const double s = scale_ * sinH_;
    return {c, -s, s, c, width_ / 2 - c * centreX_ - s * centreY_, height_ / 2 + s * centreX_ - c * centreY_};
}

std::optional<PointF> MapProjection::point(double latitude, double longitude) const {
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > kMaxLatitude)
        return std::nullopt;
    double dx = mercatorX(longitude) - centreX_;
    // The short way round the antimeridian.
    if (dx > 0.5) dx -= 1;
    if (dx < -0.5) dx += 1;
    dx *= scale_;
    const double dy = (mercatorY(latitude) - centreY_) * scale_;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return std::nullopt;
    return PointF{width_ / 2 + dx * cosH_ + dy * sinH_, height_ / 2 - dx * sinH_ + dy * cosH_};
}

std::pair<double, double> MapProjection::coordinate(const PointF& p) const {
    const double sx = p.x - width_ / 2;
    const double sy = p.y - height_ / 2;
    const double dx = (sx * cosH_ - sy * sinH_) / scale_;
    const double dy = (sx * sinH_ + sy * cosH_) / scale_;
    double longitude = (centreX_ + dx) * 360.0 - 180.0;
    if (longitude > 180) longitude -= 360;
    if (longitude < -180) longitude += 360;
    return {latitudeAtMercatorY(centreY_ + dy), longitude};
}

double MapProjection::largestShift(const MapCamera& from, const MapCamera& to, double width, double height) {
    const MapProjection before(from, width, height), after(to, width, height);
    double largest = 0;
    for (const auto& corner : {PointF{0, 0}, PointF{width, 0}, PointF{0, height}, PointF{width, height}}) {
        const auto [latitude, longitude] = before.coordinate(corner);
        const auto moved = after.point(latitude, longitude);
        if (!moved) return std::numeric_limits<double>::infinity();
        largest = std::max(largest, std::hypot(moved->x - corner.x, moved->y - corner.y));
    }
    return std::isfinite(largest) ? largest : std::numeric_limits<double>::infinity();
}

}  // namespace jovra
