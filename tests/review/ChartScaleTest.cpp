#include "review/ChartScale.h"

#include <gtest/gtest.h>

namespace {

using namespace jovra;

TEST(ChartScale, MapsDomainOntoRangeAndBack) {
    const ChartScale x({100, 300}, 40, 440);
    EXPECT_DOUBLE_EQ(x.position(100), 40);
    EXPECT_DOUBLE_EQ(x.position(300), 440);
    EXPECT_DOUBLE_EQ(x.position(200), 240);
    EXPECT_DOUBLE_EQ(*x.value(240), 200);
    // Outside the range values continue past the domain; scrubbing writes them as they are.
    EXPECT_DOUBLE_EQ(*x.value(0), 80);
    EXPECT_DOUBLE_EQ(*x.value(480), 320);

    const ChartScale y({0, 1000}, 170, 0);  // screen y grows downwards
    EXPECT_DOUBLE_EQ(y.position(0), 170);
    EXPECT_DOUBLE_EQ(y.position(1000), 0);
}

TEST(ChartScale, DegenerateDomainCentresAndCannotInvert) {
    const ChartScale x({50, 50}, 0, 200);
    EXPECT_DOUBLE_EQ(x.position(50), 100);
    EXPECT_FALSE(x.value(10).has_value());
    const ChartScale flat({0, 10}, 30, 30);
    EXPECT_FALSE(flat.value(30).has_value());
}

}  // namespace
