/*
 * Fits a map region into a viewport and derives the graticule from the result. The constructor
 * picks the scale and centre once, and later queries go through that one fixed projection. Grid
 * lines come from the edges inward: the coordinates at the viewport's edges give a span, the span
 * gives a round step, and the multiples of that step between the edges become the lines.
 */
#include "review/RegionProjection.h"

#include <algorithm>
#include <cmath>

namespace jovra {

namespace {
using M = MapProjection;

// The clamp lets a region that reaches past the projection's latitude limit fit up to that limit.
double mercatorY(double lat) { return M::mercatorY(std::clamp(lat, -M::kMaxLatitude, M::kMaxLatitude)); }

// Multiples of step between the two ends, given in either order: 41.2 to 48.9 by 2 gives 42, 44,
// 46, 48. Each line is k * step rather than a running sum, so rounding errors don't build up. The
// cap of 64 ends the loop even for a step far too small for the range.
std::vector<double> lines(double from, double to, double step) {
    std::vector<double> result;
    if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to)) return result;
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    for (double k = std::ceil(lo / step); k * step <= hi && result.size() < 64; k += 1) result.push_back(k * step);
    return result;
}

// The projection that fits the region below the top inset: centred on the middle of its
// extent in the plane, at the largest scale that shows all of it.
MapProjection fitted(const MapRegion& region, double width, double height, double topInset) {
    const double halfLat = std::abs(region.latSpan) / 2;
    const double halfLon = std::abs(region.lonSpan) / 2;
    const double north = mercatorY(region.centerLat + halfLat);
    const double south = mercatorY(region.centerLat - halfLat);
    const double dx =
        std::max(1e-12, M::mercatorX(region.centerLon + halfLon) - M::mercatorX(region.centerLon - halfLon));
    const double dy = std::max(1e-12, south - north);
    const double inset = std::clamp(topInset, 0.0, height - 1);
    // The tighter direction sets the scale. For an 800 by 500 viewport, an inset of 100 and a
    // region 0.01 wide and high, it is min(80000, 40000) = 40000. The centre then moves north by
    // 50 / 40000, which puts the region's middle at y = 300, halfway between 100 and 500.
    const double scale = std::min(width / dx, (height - inset) / dy);
    // The viewport's centre sits half the inset above the region's.
    const double lat = M::latitudeAtMercatorY((north + south) / 2 - inset / 2 / scale);
    if (!std::isfinite(scale) || !std::isfinite(lat) || !std::isfinite(region.centerLon))
        return M::northUp(0, 0, width, width, height);
    return M::northUp(lat, region.centerLon, scale, width, height);
}
}  // namespace

// map_ is built from width_ and height_, so they must stay declared before it. Their minimum of 1
// also keeps the inset's clamp range in fitted() valid.
RegionProjection::RegionProjection(const MapRegion& region, double width, double height, double topInset)
    : width_(std::max(1.0, width)),
      height_(std::max(1.0, height)),
      centreLon_(std::isfinite(region.centerLon) ? region.centerLon : 0),
      map_(fitted(region, width_, height_, std::isfinite(topInset) ? topInset : 0)) {}

std::optional<RegionProjection::Point> RegionProjection::point(double lat, double lon) const {
    const auto p = map_.point(lat, lon);
    if (!p) return std::nullopt;
    return Point{p->x, p->y};
}

double RegionProjection::latitudeAt(double y) const { return map_.coordinate({width_ / 2, y}).first; }

double RegionProjection::longitudeAt(double x) const {
    // Counted on from the centre, so a view across the antimeridian keeps its order.
    double lon = map_.coordinate({x, height_ / 2}).second;
    while (lon - centreLon_ > 180) lon -= 360;
    while (lon - centreLon_ < -180) lon += 360;
    return lon;
}

// Aims at about five steps per span, rounded up to 1, 2, 5 or 10 times a power of ten: a span of
// 7.7 gives 1.54 and so 2. An empty or non-finite span gives 1.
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
