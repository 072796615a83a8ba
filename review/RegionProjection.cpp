#include "review/RegionProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jovra {

namespace {
double mercatorX(double lon) { return (lon + 180.0) / 360.0; }
double mercatorY(double lat) {
    const double phi = std::clamp(lat, -RegionProjection::kMaxLatitude, RegionProjection::kMaxLatitude) *
                       std::numbers::pi / 180.0;
    return (1.0 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / std::numbers::pi) / 2.0;
}
double latitudeOf(double y) {
    const double n = std::numbers::pi * (1.0 - 2.0 * y);
    return std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
}

std::vector<double> lines(double from, double to, double step) {
    std::vector<double> result;
    if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to)) return result;
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    for (double k = std::ceil(lo / step); k * step <= hi && result.size() < 64; k += 1) result.push_back(k * step);
    return result;
}
}  // namespace

RegionProjection::RegionProjection(const MapRegion& region, double width, double height)
    : width_(std::max(1.0, width)), height_(std::max(1.0, height)) {
    const double halfLat = std::abs(region.latSpan) / 2;
    const double halfLon = std::abs(region.lonSpan) / 2;
    centreX_ = mercatorX(region.centerLon);
    centreY_ = (mercatorY(region.centerLat + halfLat) + mercatorY(region.centerLat - halfLat)) / 2;
    const double dx = std::max(1e-12, mercatorX(region.centerLon + halfLon) - mercatorX(region.centerLon - halfLon));
    const double dy =
        std::max(1e-12, mercatorY(region.centerLat - halfLat) - mercatorY(region.centerLat + halfLat));
    scale_ = std::min(width_ / dx, height_ / dy);
    if (!std::isfinite(scale_) || !std::isfinite(centreX_) || !std::isfinite(centreY_)) {
        scale_ = width_;
        centreX_ = centreY_ = 0.5;
    }
}

std::optional<RegionProjection::Point> RegionProjection::point(double lat, double lon) const {
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > kMaxLatitude) return std::nullopt;
    return Point{width_ / 2 + (mercatorX(lon) - centreX_) * scale_, height_ / 2 + (mercatorY(lat) - centreY_) * scale_};
}

double RegionProjection::latitudeAt(double y) const { return latitudeOf(centreY_ + (y - height_ / 2) / scale_); }
double RegionProjection::longitudeAt(double x) const { return (centreX_ + (x - width_ / 2) / scale_) * 360.0 - 180.0; }

double RegionProjection::graticuleStep(double span) {
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0})
        if (raw <= factor * magnitude) return factor * magnitude;
    return 10 * magnitude;
}

std::vector<double> RegionProjection::latitudeLines() const {
    const double top = latitudeAt(0);
    const double bottom = latitudeAt(height_);
    return lines(bottom, top, graticuleStep(top - bottom));
}

std::vector<double> RegionProjection::longitudeLines() const {
    const double left = longitudeAt(0);
    const double right = longitudeAt(width_);
    return lines(left, right, graticuleStep(right - left));
}

}  // namespace jovra
