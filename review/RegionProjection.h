#pragma once

#include <optional>
#include <vector>

#include "flightbar/MapProjection.h"

// Places coordinates of a fixed map region in a north-up viewport with the moving map's
// Web-Mercator projection. The whole region fits, centred; the longer side of the
// viewport shows more.
namespace jovra {

struct MapRegion {
    double centerLat = 0;
    double centerLon = 0;
    double latSpan = 1;  // degrees
    double lonSpan = 1;  // degrees
    bool operator==(const MapRegion&) const = default;
};

class RegionProjection {
public:
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };

    // `topInset` points at the top are covered (by a banner): the region fits below them,
    // while the viewport, and so the map drawn under the banner, keeps its full height.
    RegionProjection(const MapRegion& region, double width, double height, double topInset = 0);

    // None for a coordinate that cannot be placed (non-finite, or beyond the projection's poles).
    std::optional<Point> point(double lat, double lon) const;
    // The coordinate under a viewport point, for the graticule's extent.
    double latitudeAt(double y) const;
    double longitudeAt(double x) const;

    // Graticule lines that cross the viewport, at a round step giving a handful of lines.
    std::vector<double> latitudeLines() const;
    std::vector<double> longitudeLines() const;
    static double graticuleStep(double spanDegrees);
    // The moving map's projection underneath, for layers drawn on the Web-Mercator plane.
    const MapProjection& mapProjection() const { return map_; }

private:
    double width_;
    double height_;
    double centreLon_;
    MapProjection map_;
};

}  // namespace jovra
