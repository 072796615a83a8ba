#include "link/RouteTrail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace jovra {
namespace {

// Moving along a meridian, 1 m of northing is 1/110540 degree in the trail's own metric.
constexpr double kDegPerMetreNorth = 1.0 / 110540.0;

struct RouteTrailTest : ::testing::Test {
    RouteTrail trail;
    double lat = 47.0;
    const double lon = 8.0;

    bool stepNorth(double metres, std::optional<double> track) {
        lat += metres * kDegPerMetreNorth;
        return trail.append(lat, lon, track);
    }
};

TEST_F(RouteTrailTest, FirstPointStartsTheTrail) {
    EXPECT_TRUE(trail.append(lat, lon, 90.0));
    ASSERT_EQ(trail.points().size(), 1u);
    EXPECT_EQ(trail.lastTrack(), 90.0);
    EXPECT_EQ(trail.spacingMetres(), 40.0);
}

TEST_F(RouteTrailTest, SpacingAndTurnRule) {
    struct Case {
        const char* what;
        double metres;
        std::optional<double> lastTrack, track;
        bool added;
    };
    const std::optional<double> none;
    const Case cases[] = {
        {"30 m straight on", 30, 0.0, 0.0, false},
        {"30 m after a 10-degree turn", 30, 0.0, 10.0, true},
        {"30 m after a turn across north", 30, 357.0, 3.0, true},
        {"30 m after a 5-degree turn", 30, 0.0, 5.0, false},
        {"5 m after a 10-degree turn", 5, 0.0, 10.0, false},
        {"30 m, new track missing", 30, 0.0, none, false},
        {"30 m, last track missing", 30, none, 10.0, false},
        {"45 m whatever the tracks", 45, 0.0, 180.0, true},
        {"45 m without tracks", 45, none, none, true},
    };
    for (const auto& c : cases) {
        RouteTrail t;
        ASSERT_TRUE(t.append(47.0, 8.0, c.lastTrack));
        const RouteTrail before = t;
        EXPECT_EQ(t.append(47.0 + c.metres * kDegPerMetreNorth, 8.0, c.track), c.added) << c.what;
        if (c.added) {
            EXPECT_EQ(t.points().size(), 2u) << c.what;
            EXPECT_EQ(t.lastTrack(), c.track) << c.what;
        } else {
            EXPECT_EQ(t, before) << c.what;
        }
    }
}

TEST_F(RouteTrailTest, JumpOverFiveKilometresRestarts) {
    trail.append(lat, lon, 0.0);
    for (int i = 0; i < 3100; ++i) stepNorth(50, 0.0);  // past one decimation
    ASSERT_EQ(trail.spacingMetres(), 80.0);
    EXPECT_TRUE(stepNorth(6000, 45.0));
    ASSERT_EQ(trail.points().size(), 1u);
    EXPECT_DOUBLE_EQ(trail.points()[0].lat, lat);
    EXPECT_EQ(trail.spacingMetres(), 40.0);
    EXPECT_EQ(trail.lastTrack(), 45.0);
    // 4.9 km is still a normal step.
    EXPECT_TRUE(stepNorth(4900, 45.0));
    EXPECT_EQ(trail.points().size(), 2u);
}

TEST_F(RouteTrailTest, The3001stPointHalvesTheTrailAndDoublesTheSpacing) {
    trail.append(lat, lon, 0.0);
    for (int i = 1; i < 3000; ++i) ASSERT_TRUE(stepNorth(50, 0.0));
    ASSERT_EQ(trail.points().size(), 3000u);
    const RouteTrail::Point first = trail.points().front();
    EXPECT_TRUE(stepNorth(50, 0.0));
    ASSERT_EQ(trail.points().size(), 1501u);
    EXPECT_EQ(trail.spacingMetres(), 80.0);
    EXPECT_EQ(trail.points().front(), first);
    EXPECT_DOUBLE_EQ(trail.points().back().lat, lat);
    // 50 m no longer reaches the doubled spacing; 100 m does.
    EXPECT_FALSE(stepNorth(50, 0.0));
    EXPECT_TRUE(stepNorth(50, 0.0));
    EXPECT_EQ(trail.points().size(), 1502u);
}

TEST_F(RouteTrailTest, NonFiniteFixesAreIgnored) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(trail.append(nan, lon, 0.0));
    EXPECT_TRUE(trail.points().empty());
    trail.append(lat, lon, 0.0);
    EXPECT_FALSE(trail.append(lat, inf, 0.0));
    EXPECT_FALSE(trail.append(nan, nan, 90.0));
    EXPECT_EQ(trail.points().size(), 1u);
    EXPECT_EQ(trail.lastTrack(), 0.0);
}

}  // namespace
}  // namespace jovra
