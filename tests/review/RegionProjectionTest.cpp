#include "review/RegionProjection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace jovra;

TEST(RegionProjection, CentresTheRegionAndFitsItNorthUp) {
    const MapRegion region{50.03, 8.55, 0.04, 0.1};
    const RegionProjection map(region, 330, 200);
    const auto centre = map.point(region.centerLat, region.centerLon);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 165, 1e-6);
    EXPECT_NEAR(centre->y, 100, 0.5);  // Mercator stretches northwards a little
    // North is up, east is right, and the whole region is inside the viewport.
    const auto ne = map.point(region.centerLat + 0.02, region.centerLon + 0.05);
    const auto sw = map.point(region.centerLat - 0.02, region.centerLon - 0.05);
    ASSERT_TRUE(ne && sw);
    EXPECT_LT(ne->y, sw->y);
    EXPECT_GT(ne->x, sw->x);
    EXPECT_GE(sw->x, -1e-6);
    EXPECT_LE(ne->x, 330 + 1e-6);
    EXPECT_GE(ne->y, -1e-6);
    EXPECT_LE(sw->y, 200 + 1e-6);
    // One side fills the viewport exactly.
    EXPECT_TRUE(std::abs((ne->x - sw->x) - 330) < 1e-6 || std::abs((sw->y - ne->y) - 200) < 1e-6);
    EXPECT_NEAR(map.longitudeAt(165), region.centerLon, 1e-9);
}

TEST(RegionProjection, FitsTheRegionBelowACoveredTop) {
    // A tall region in a wide view and a wide region in a tall one: either way nothing of
    // it may fall under the 60 points a banner covers.
    for (const MapRegion region : {MapRegion{50.03, 8.55, 0.1, 0.04}, MapRegion{50.03, 8.55, 0.01, 0.2}}) {
        const RegionProjection map(region, 330, 200, 60);
        const auto ne = map.point(region.centerLat + region.latSpan / 2, region.centerLon + region.lonSpan / 2);
        const auto sw = map.point(region.centerLat - region.latSpan / 2, region.centerLon - region.lonSpan / 2);
        ASSERT_TRUE(ne && sw);
        EXPECT_GE(ne->y, 60 - 1e-6);
        EXPECT_LE(sw->y, 200 + 1e-6);
        EXPECT_GE(sw->x, -1e-6);
        EXPECT_LE(ne->x, 330 + 1e-6);
    }
}

TEST(RegionProjection, RejectsCoordinatesItCannotPlace) {
    const RegionProjection map({0, 0, 1, 1}, 100, 100);
    EXPECT_FALSE(map.point(std::nan(""), 0));
    EXPECT_FALSE(map.point(0, INFINITY));
    EXPECT_FALSE(map.point(89.9, 0));
    // A degenerate region still gives a usable projection.
    const RegionProjection point({10, 10, 0, 0}, 100, 100);
    EXPECT_TRUE(point.point(10, 10));
}

TEST(RegionProjection, GraticuleUsesRoundStepsInsideTheView) {
    EXPECT_DOUBLE_EQ(RegionProjection::graticuleStep(0.05), 0.01);
    EXPECT_DOUBLE_EQ(RegionProjection::graticuleStep(0.4), 0.1);
    EXPECT_DOUBLE_EQ(RegionProjection::graticuleStep(3), 1);
    const RegionProjection map({50.03, 8.55, 0.04, 0.1}, 330, 200);
    const auto lons = map.longitudeLines();
    ASSERT_GE(lons.size(), 3u);
    for (double lon : lons) {
        const auto p = map.point(50.03, lon);
        ASSERT_TRUE(p);
        EXPECT_GE(p->x, 0);
        EXPECT_LE(p->x, 330);
    }
    EXPECT_GE(map.latitudeLines().size(), 2u);
}

}  // namespace
