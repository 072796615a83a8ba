/*
 * Checks the specs built for the rating progress and flight trend charts, and the value axis with
 * its round steps. Made-up points go in, and the tests read the resulting domains and marks. For
 * the progress chart the plot width is an input too, because its padding is fixed in points and
 * the x domain has to be widened to match.
 */
#include "review/ReviewCharts.h"

#include <gtest/gtest.h>

#include "review/ChartScale.h"

namespace {

using namespace jovra;

template <typename M>
std::vector<M> marksOf(const ChartSpec& spec) {
    std::vector<M> found;
    for (const auto& mark : spec.marks)
        if (const auto* m = std::get_if<M>(&mark)) found.push_back(*m);
    return found;
}

// Flight numbers run from first and ratings from 50. Flights up to and including provisionalUpTo
// are provisional, so the default 0 leaves none for numbers from 1.
std::vector<PilotRatingOverview::Point> points(int first, int count, int provisionalUpTo = 0) {
    std::vector<PilotRatingOverview::Point> all;
    for (int i = 0; i < count; ++i) all.push_back({{}, first + i, 50 + i, first + i <= provisionalUpTo});
    return all;
}

TEST(ReviewCharts, ProgressIsPaddedByPointsAtBothEnds) {
    for (const auto& [first, count, width] : {std::tuple{1, 2, 228.0}, {7, 10, 400.0}, {3, 5, 120.0}}) {
        const auto spec = ReviewCharts::progress(points(first, count), width);
        // Has to use the width given to progress, since the domain was padded for exactly that
        // width.
        const ChartScale x(spec.x, 0, width);
        // The first and last flights sit exactly the padding in from the plot's edges.
        EXPECT_NEAR(x.position(first), ReviewCharts::kProgressPadding, 1e-9);
        EXPECT_NEAR(x.position(first + count - 1), width - ReviewCharts::kProgressPadding, 1e-9);
        EXPECT_EQ(spec.y, (ChartSpec::Domain{0, 100}));
        ASSERT_EQ(spec.yAxisMarks.size(), 3u);
        EXPECT_EQ(spec.yAxisMarks[2].label, "100");
        const auto labels = ReviewCharts::progressXMarks(points(first, count));
        ASSERT_EQ(labels.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(labels.back().label, std::to_string(first + count - 1));
    }
}

TEST(ReviewCharts, ProvisionalRatingsAreHollow) {
    // Flights 1 and 2 provisional, 3 full: three rings and two holes drawn over them.
    const auto spec = ReviewCharts::progress(points(1, 3, 2), 300);
    const auto dots = marksOf<ChartSpec::Dot>(spec);
    ASSERT_EQ(dots.size(), 5u);
    int holes = 0;
    for (const auto& d : dots) {
        // A hole is told from a ring by its background colour. symbolSize is the square of the
        // diameter, so a ring 7 points wide has 49.
        if (d.colour == opaque(Palette::background)) {
            ++holes;
            EXPECT_LE(d.at.x, 2);
            EXPECT_DOUBLE_EQ(d.symbolSize, 4.0 * 4.0);  // 7 points less a 1.5-point ring on each side
        } else {
            EXPECT_DOUBLE_EQ(d.symbolSize, 49);
        }
    }
    EXPECT_EQ(holes, 2);
    // One line runs through provisional and full ratings alike.
    ASSERT_EQ(marksOf<ChartSpec::Line>(spec).size(), 1u);
    EXPECT_EQ(marksOf<ChartSpec::Line>(spec)[0].points.size(), 3u);
}

TEST(ReviewCharts, TrendDrawsALineOnlyBetweenTwoOrMorePoints) {
    // A zero base time makes the x values plain seconds: 1 hour is 3600.
    const WallDate t0{};
    std::vector<FlightTrendPoint> trend{{{}, t0 + std::chrono::hours(1), 96}};
    auto spec = ReviewCharts::trend(trend);
    EXPECT_TRUE(marksOf<ChartSpec::Line>(spec).empty());
    EXPECT_EQ(marksOf<ChartSpec::Dot>(spec).size(), 1u);

    trend.push_back({{}, t0 + std::chrono::hours(30), 188});
    spec = ReviewCharts::trend(trend);
    ASSERT_EQ(marksOf<ChartSpec::Line>(spec).size(), 1u);
    EXPECT_EQ(marksOf<ChartSpec::Dot>(spec).size(), 2u);
    EXPECT_LT(spec.x.lower, 3600.0);
    EXPECT_GT(spec.x.upper, 30 * 3600.0);
    // Every point lies inside the value axis.
    EXPECT_EQ(spec.y.lower, 0);
    EXPECT_GE(spec.y.upper, 188);
}

TEST(ReviewCharts, ValueAxisUsesRoundStepsAroundThreeMarks) {
    // The expected steps fit the largest value divided by three and taken up to a round number:
    // 188 / 3 is about 63 and the step is 100, 120 / 3 is 40 and the step is 50. The axis ends at
    // the first step at or above the largest value. An empty list or a lone 0 gives an axis from 0
    // to 1, so the domain keeps a height.
    const struct {
        std::vector<double> values;
        double upper;
        std::vector<std::string> labels;
    } cases[] = {
        {{96, 141, 188}, 200, {"0", "100", "200"}},     {{72, 120}, 150, {"0", "50", "100", "150"}},
        {{1450}, 1500, {"0", "500", "1,000", "1,500"}}, {{0}, 1, {"0.0", "0.5", "1.0"}},
        {{0.3}, 0.3, {"0.0", "0.1", "0.2", "0.3"}},     {{}, 1, {"0.0", "0.5", "1.0"}},
    };
    for (const auto& c : cases) {
        const auto axis = ReviewCharts::valueAxis(c.values, 3);
        EXPECT_NEAR(axis.domain.upper, c.upper, 1e-9);
        std::vector<std::string> labels;
        for (const auto& m : axis.marks) labels.push_back(m.label);
        EXPECT_EQ(labels, c.labels);
    }
}

}  // namespace
