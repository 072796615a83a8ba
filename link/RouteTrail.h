#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace jovra {

// The moving map's breadcrumb trail. Points are spaced by distance; the spacing doubles
// each time the trail fills up, so a long flight keeps its whole outline in a bounded
// number of points while turns still get their corners.
class RouteTrail {
public:
    struct Point {
        double lat = 0;
        double lon = 0;
        bool operator==(const Point&) const = default;
    };

    static constexpr double kInitialSpacingMetres = 40.0;
    static constexpr double kRestartDistanceMetres = 5000.0;
    static constexpr double kTurnDegrees = 6.0;
    static constexpr double kTurnMinimumMetres = 8.0;
    // A trail holding this many points is thinned on its next append.
    static constexpr std::size_t kDecimateAt = 3000;

    // Adds the fix when it is far enough from the last point (or the aircraft turned);
    // returns whether the trail changed. Non-finite coordinates are ignored.
    bool append(double lat, double lon, std::optional<double> track);

    const std::vector<Point>& points() const { return points_; }
    double spacingMetres() const { return spacingMetres_; }
    std::optional<double> lastTrack() const { return lastTrack_; }

    bool operator==(const RouteTrail&) const = default;

private:
    void restart(Point p, std::optional<double> track);
    void decimate();

    std::vector<Point> points_;
    double spacingMetres_ = kInitialSpacingMetres;
    std::optional<double> lastTrack_;
};

}  // namespace jovra
