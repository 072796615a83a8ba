/*
 * Checks the marks that ProfileChartSpec::make builds for an altitude profile, without drawing
 * anything. A shared fixture supplies two runs, a gap and a peak; the tests change copies of it,
 * pass in a label value or a scrub time, then pull the marks of one kind out of the spec. Several
 * checks go by index or take the last mark, so they depend on the order of the marks as well as on
 * their number.
 */
#include "review/ProfileChartSpec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace jovra;
using Spec = ChartSpec;

// Keeps the order of spec.marks, so rules[3] or back() picks a known mark.
template <class T>
std::vector<T> marksOf(const Spec& spec) {
    std::vector<T> found;
    for (const auto& m : spec.marks)
        if (const auto* t = std::get_if<T>(&m)) found.push_back(*t);
    return found;
}

// The points sit at 100, 106 and 110 with the gap between the runs; the scrub cases rely on these
// times.
FlightProfile profile() {
    FlightProfile p;
    p.startT = 90;
    p.endT = 120;
    p.lowerFt = 0;
    p.upperFt = 2000;
    p.gridlinesFt = {0, 1000, 2000};
    p.runs.push_back({0, FlightProfile::Phase::air, {{100, 500}}});
    p.runs.push_back({1, FlightProfile::Phase::ground, {{106, 10}, {110, 0}}});
    p.gaps.push_back({101, 105, 500, 10});
    p.peak = FlightProfile::Marker{100, 1499.6};
    return p;
}

TEST(ProfileChartSpec, RunsAreSeparateSeriesAndMarkersStillDrawWithoutRuns) {
    const Spec spec = ProfileChartSpec::make(profile(), std::nullopt, std::nullopt, 4);
    EXPECT_EQ(spec.x, (Spec::Domain{90, 120}));
    ASSERT_EQ(spec.yAxisMarks.size(), 3u);
    EXPECT_EQ(spec.yAxisMarks[1].label, "1,000");
    const auto lines = marksOf<Spec::Line>(spec);
    // The air run has a single point and still gets its own line and area.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].stroke.width, 2);    // air
    EXPECT_EQ(lines[1].stroke.width, 1.5);  // ground
    EXPECT_EQ(lines[1].stroke.colour, ReviewPalette::textTertiary);
    EXPECT_EQ(marksOf<Spec::Area>(spec).size(), 2u);
    EXPECT_EQ(marksOf<Spec::Band>(spec).size(), 1u);

    FlightProfile empty = profile();
    empty.runs.clear();
    empty.touchdown = FlightProfile::Marker{110, 0};
    empty.interruptedEnd = FlightProfile::Marker{119, 0};
    const Spec bare = ProfileChartSpec::make(empty, std::nullopt, std::nullopt, 4);
    EXPECT_TRUE(marksOf<Spec::Line>(bare).empty());
    EXPECT_TRUE(marksOf<Spec::Area>(bare).empty());
    EXPECT_EQ(marksOf<Spec::Band>(bare).size(), 1u);
    // Gap edges, touchdown and the early end: four rules; the early end is dashed.
    const auto rules = marksOf<Spec::Rule>(bare);
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[3].stroke.dash, (std::vector<double>{2, 3}));
}

TEST(ProfileChartSpec, PeakLabelShowsOnlyWhileNobodyScrubs) {
    const auto p = profile();
    // Without a label value the peak's own 1499.6 is used and rounds to 1,500; a given value
    // replaces it, and NaN becomes a dash.
    const struct {
        std::optional<double> labelFt;
        const char* text;
    } cases[] = {{std::nullopt, "1,500 FT IND"}, {12345.4, "12,345 FT IND"}, {std::nan(""), "\u2014 FT IND"}};
    for (const auto& c : cases) {
        const auto notes = marksOf<Spec::Annotation>(ProfileChartSpec::make(p, c.labelFt, std::nullopt, 4));
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].text, c.text);
    }
    EXPECT_TRUE(marksOf<Spec::Annotation>(ProfileChartSpec::make(p, std::nullopt, 103.0, 4)).empty());
    FlightProfile noPeak = p;
    noPeak.peak.reset();
    EXPECT_TRUE(marksOf<Spec::Annotation>(ProfileChartSpec::make(noPeak, std::nullopt, std::nullopt, 4)).empty());
}

TEST(ProfileChartSpec, ScrubShowsNearestPointWithinToleranceElseDashedRule) {
    // At 103 the points 100 and 106 are both 3 away and the earlier one wins. The tolerance is
    // inclusive: 96 is exactly 4 from 100 and snaps, 95.9 is 4.1 away and does not. With tolerance
    // 0 the scrub must hit a point exactly.
    const struct {
        double scrubT;
        double tolerance;
        std::optional<double> pointT;
    } cases[] = {
        {103, 4, 100}, {104, 4, 106},           {111, 4, 110}, {115, 4, std::nullopt},
        {96, 4, 100},  {95.9, 4, std::nullopt}, {106, 0, 106}, {106.5, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const Spec spec = ProfileChartSpec::make(profile(), std::nullopt, c.scrubT, c.tolerance);
        const auto rule = marksOf<Spec::Rule>(spec).back();
        const auto dots = marksOf<Spec::Dot>(spec);
        if (c.pointT) {
            EXPECT_EQ(rule.at, *c.pointT) << c.scrubT;
            EXPECT_TRUE(rule.stroke.dash.empty());
            ASSERT_FALSE(dots.empty());
            EXPECT_EQ(dots.back().symbolSize, 70);
            EXPECT_EQ(dots.back().at.x, *c.pointT);
        } else {
            EXPECT_EQ(rule.at, c.scrubT);
            EXPECT_EQ(rule.stroke.dash, (std::vector<double>{2, 3})) << c.scrubT;
            EXPECT_EQ(rule.stroke.colour.opacity, 0.35);
            // Size 70 marks the scrubbed point's dot, so other dots may remain but the last must
            // not be that one.
            EXPECT_TRUE(dots.empty() || dots.back().symbolSize != 70);
        }
    }
}

}  // namespace
