#include "review/ReviewWidgetText.h"

#include <gtest/gtest.h>

#include "review/ReviewPalette.h"

namespace {

using namespace jovra;
namespace T = ReviewWidgetText;

TEST(ReviewWidgetText, ComponentBarFillIsClampedShareOfTheBar) {
    struct Case {
        std::optional<int> points;
        double width;
        double fill;
        const char* text;
    };
    const Case cases[] = {
        {std::nullopt, 200, 0, "\u2014"}, {0, 200, 0, "0"},   {50, 200, 100, "50"}, {100, 200, 200, "100"},
        {130, 200, 200, "130"},           {-5, 200, 0, "-5"}, {50, 0, 0, "50"},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(T::componentFillWidth(c.points, c.width), c.fill) << c.text;
        EXPECT_EQ(T::componentPoints(c.points), c.text);
    }
}

TEST(ReviewWidgetText, StatShowsDashAndNoUnitWithoutValue) {
    EXPECT_EQ(T::statValue(std::nullopt), "\u2014");
    EXPECT_EQ(T::statUnit(std::nullopt, "FPM"), "");
    EXPECT_EQ(T::statValue(std::string("412")), "412");
    EXPECT_EQ(T::statUnit(std::string("412"), "FPM"), "FPM");
    EXPECT_EQ(T::statUnit(std::string("412"), ""), "");
}

TEST(ReviewWidgetText, MetricAccessibilityValueHasNoTrailingBlank) {
    EXPECT_EQ(T::metricAccessibilityValue("1,204", ""), "1,204");
    EXPECT_EQ(T::metricAccessibilityValue("1,204", "FT"), "1,204 FT");
}

TEST(ReviewWidgetText, FinalisingCountdownIsMinutesAndTwoDigitSeconds) {
    EXPECT_EQ(T::countdown(0), "00:00");
    EXPECT_EQ(T::countdown(9), "00:09");
    EXPECT_EQ(T::countdown(75), "01:15");
    EXPECT_EQ(T::countdown(6000), "100:00");
    EXPECT_EQ(T::countdown(-3), "00:00");
    EXPECT_EQ(T::finalising(T::countdown(75)), "FINALISING 01:15");
}

TEST(ReviewPalette, HairlineIsTranslucentOverTheBackground) {
    // Drawn over the dark background the hairline stays close to it, not an opaque blue-grey.
    const Rgb bg{ReviewPalette::background.red, ReviewPalette::background.green, ReviewPalette::background.blue};
    const Rgb line = compositeOver(ReviewPalette::hairline, bg);
    EXPECT_LT(line.blue, 0.2);
    EXPECT_GT(line.blue, bg.blue);
    EXPECT_EQ(ReviewPalette::hairline.opacity, 0.14);
    EXPECT_EQ(ReviewPalette::hairlineFaint.opacity, 0.09);
    EXPECT_EQ(ReviewPalette::muted, ReviewPalette::textSecondary);
}

}  // namespace
