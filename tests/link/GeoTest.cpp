#include "link/Geo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace jovra {
namespace {

TEST(Geo, HaversineDistances) {
    // One minute of latitude on a meridian is a little over one nautical mile on this sphere.
    EXPECT_NEAR(geo::haversineMetres(0, 0, 1.0 / 60.0, 0) / geo::kMetresPerNauticalMile, 1.0007, 1e-4);
    EXPECT_EQ(geo::haversineMetres(47.5, 8.5, 47.5, 8.5), 0.0);
    // Half way round: the clamp keeps the root real, the answer is half the circumference.
    EXPECT_NEAR(geo::haversineMetres(0, 0, 0, 180), std::numbers::pi * geo::kMeanEarthRadiusMetres, 1e-6);
    EXPECT_NEAR(geo::haversineMetres(90, 0, -90, 0), std::numbers::pi * geo::kMeanEarthRadiusMetres, 1e-6);
    // The radius is the caller's.
    EXPECT_DOUBLE_EQ(geo::haversineMetres(10, 20, 11, 21, 1000.0) * 2, geo::haversineMetres(10, 20, 11, 21, 2000.0));
    EXPECT_TRUE(std::isnan(geo::haversineMetres(NAN, 0, 1, 1)));
}

TEST(Geo, BearingsAreNeverNegative) {
    struct Case {
        double lat1, lon1, lat2, lon2, bearing;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0},    {0, 0, 0, 1, 90},    {0, 0, -1, 0, 180},
        {0, 0, 0, -1, 270}, {10, 10, 10, 10, 0}, {0, 0, 1, -1e-12, 360 - 180e-12 / std::numbers::pi},
    };
    for (const auto& c : cases) {
        const double b = geo::initialBearingDeg(c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_NEAR(b, c.bearing, 1e-9) << c.lat2 << "," << c.lon2;
        EXPECT_GE(b, 0.0);
        EXPECT_LT(b, 360.0);
    }
    EXPECT_DOUBLE_EQ(geo::normalizedDegrees(-0.5), 359.5);
    EXPECT_DOUBLE_EQ(geo::normalizedDegrees(725), 5);
    EXPECT_EQ(geo::normalizedDegrees(-1e-15), 0.0);
}

}  // namespace
}  // namespace jovra
