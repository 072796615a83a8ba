#include "link/MapHeadingResolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace jovra {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const std::optional<double> none;

TEST(MapHeadingResolver, HoldsTheLastTrackFlownFasterThanOneKnot) {
    MapHeadingResolver r;
    EXPECT_EQ(r.resolve(370.0, 5.0), 10.0);
    EXPECT_EQ(r.held(), 10.0);
    EXPECT_EQ(r.resolve(90.0, 0.5), 10.0);   // too slow: keep
    EXPECT_EQ(r.resolve(none, 50.0), 10.0);  // no track: keep
    EXPECT_EQ(r.resolve(90.0, 1.0), 10.0);   // exactly 1 kt is not above it
    EXPECT_EQ(r.resolve(90.0, none), 10.0);
    EXPECT_EQ(r.resolve(kNaN, 50.0), 10.0);
    EXPECT_EQ(r.resolve(90.0, kInf), 10.0);
    EXPECT_EQ(r.resolve(-90.0, 20.0), 270.0);
    EXPECT_EQ(r.held(), 270.0);
}

TEST(MapHeadingResolver, StaysNorthUpUntilAUsableTrack) {
    MapHeadingResolver r;
    EXPECT_EQ(r.resolve(45.0, 0.5), std::nullopt);
    EXPECT_EQ(r.resolve(none, 100.0), std::nullopt);
    EXPECT_EQ(r.held(), std::nullopt);
    // A tiny negative track must not be held as 360.
    auto h = r.resolve(-1e-14, 10.0);
    ASSERT_TRUE(h);
    EXPECT_GE(*h, 0.0);
    EXPECT_LT(*h, 360.0);
}

TEST(HeadingDelta, SignedShortestDifference) {
    struct Case {
        std::optional<double> a, b;
        double delta;
    };
    const Case cases[] = {
        {350.0, 10.0, -20.0},      {10.0, 350.0, 20.0}, {180.0, 0.0, 180.0}, {0.0, 180.0, -180.0}, {-90.0, 90.0, 180.0},
        {720.0 + 5.0, -5.0, 10.0}, {none, 10.0, 0.0},   {10.0, none, 0.0},   {kNaN, 10.0, 0.0},    {10.0, kInf, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(headingDelta(c.a, c.b), c.delta) << (c.a ? *c.a : -1) << " vs " << (c.b ? *c.b : -1);
    }
}

TEST(HeadingDiffers, MoreThanFiveDegreesOrMissing) {
    EXPECT_FALSE(headingDiffers(10.0, 15.0));
    EXPECT_TRUE(headingDiffers(10.0, 15.1));
    EXPECT_FALSE(headingDiffers(358.0, 2.0));
    EXPECT_TRUE(headingDiffers(none, 10.0));
    EXPECT_TRUE(headingDiffers(10.0, none));
    EXPECT_TRUE(headingDiffers(none, none));
    EXPECT_TRUE(headingDiffers(kNaN, 10.0));
}

}  // namespace
}  // namespace jovra
