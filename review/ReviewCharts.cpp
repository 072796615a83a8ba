/*
 * Builds the descent-rate trend and the rating progress charts as specs for a renderer. The trend
 * takes its vertical scale from the data through valueAxis, while progress has a fixed one from 0
 * to 100. Both put the line into the marks before the dots, so that the dots lie over it. The
 * horizontal labels of the progress chart come from progressXMarks, which must be given the same
 * points.
 */
#include "review/ReviewCharts.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "scoring/FlightReviewCopy.h"

namespace jovra::ReviewCharts {

namespace {

// Uses just enough decimals to tell neighbouring marks apart: a step of 0.5 gives one, 0.02 gives
// two. Whole steps need none.
std::string markLabel(double value, double step) {
    if (step >= 1) return FlightReviewCopy::number(value);
    const int fraction = static_cast<int>(std::ceil(-std::log10(step)));
    return FlightReviewCopy::decimal(value, std::clamp(fraction, 1, 6));
}

double seconds(WallDate date) { return std::chrono::duration<double>(date.time_since_epoch()).count(); }

}  // namespace

// The axis starts at zero and ends on a whole step at or above the highest value. For 340 and 3
// desired steps, raw is 113.3 and the step 200, so the marks are 0, 200 and 400. Non-finite values
// are skipped, and with nothing above zero the highest counts as 1.
ValueAxis valueAxis(const std::vector<double>& values, int desired) {
    double highest = 0;
    for (double v : values)
        if (std::isfinite(v)) highest = std::max(highest, v);
    if (!(highest > 0)) highest = 1;
    // The smallest step of 1, 2 or 5 times a power of ten that covers the data in `desired` steps.
    const double raw = highest / std::max(1, desired);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * magnitude >= raw) {
            step = factor * magnitude;
            break;
        }
    }
    // The small tolerance keeps a quotient that rounding left just above a whole number from
    // adding an empty step at the top.
    const double count = std::ceil(highest / step - 1e-9);
    ValueAxis axis{{0, count * step}, {}};
    for (int i = 0; i <= static_cast<int>(count); ++i) axis.marks.push_back({i * step, markLabel(i * step, step)});
    return axis;
}

ChartSpec trend(const std::vector<FlightTrendPoint>& points) {
    ChartSpec spec;
    std::vector<double> values;
    ChartSpec::Line line{{}, {opaque(Palette::jovraLight), 2, {}}};
    for (const auto& point : points) {
        values.push_back(point.madVsFpm);
        line.points.push_back({seconds(point.startedAt), point.madVsFpm});
    }
    const ValueAxis axis = valueAxis(values, 3);
    spec.y = axis.domain;
    spec.yAxisMarks = axis.marks;
    spec.gridColour = opaque(Palette::hairline);
    spec.axisLabelColour = opaque(Palette::dim);
    if (!line.points.empty()) {
        // The ends are searched for by time, so the range doesn't depend on the order of the
        // points; the line does, as it joins them as given.
        const auto [lo, hi] = std::minmax_element(line.points.begin(), line.points.end(),
                                                  [](const auto& a, const auto& b) { return a.x < b.x; });
        // A little room at both ends keeps the first and last dots whole.
        const double room = (hi->x - lo->x) * 0.04;
        spec.x = {lo->x - room, hi->x + room};
    }
    if (line.points.size() >= 2) spec.marks.push_back(line);
    for (const auto& p : line.points) spec.marks.push_back(ChartSpec::Dot{p, 18, opaque(Palette::jovraLight)});
    return spec;
}

ChartSpec progress(const std::vector<PilotRatingOverview::Point>& points, double plotWidth) {
    ChartSpec spec;
    spec.y = {0, 100};
    spec.yAxisMarks = {{0, "0"}, {50, "50"}, {100, "100"}};
    spec.gridColour = ReviewPalette::hairline;
    spec.axisLabelColour = ReviewPalette::textSecondary;
    if (points.empty()) return spec;

    // The padding is given in points; the chart's scale is in flight numbers.
    const double first = points.front().number;
    const double last = points.back().number;
    const double inner = plotWidth - 2 * kProgressPadding;
    if (last > first && inner > 0) {
        // Converts the padding into flight numbers at the scale the padded chart will have. With a
        // padding of 10, a plot width of 220 and flights 1 to 11, inner is 200 and pad is 0.5, so
        // 0.5 to 11.5 spans the plot and each end keeps 10 points. The points must be in ascending
        // number order, as only the first and last are read.
        const double pad = kProgressPadding * (last - first) / inner;
        spec.x = {first - pad, last + pad};
    } else {
        // A single flight, or a plot too narrow for its padding, gets one flight number of room on
        // each side.
        spec.x = {first - 1, last + 1};
    }

    ChartSpec::Line line{{}, {opaque(Palette::jovraLight), 2, {}}};
    for (const auto& p : points) line.points.push_back({static_cast<double>(p.number), static_cast<double>(p.rating)});
    spec.marks.push_back(line);
    // Dot sizes are squared diameters. A dot 8 across with a ring 2 wide would give 64 and a hole
    // of 16.
    const double ring = kProgressDotSize * kProgressDotSize;
    const double hole = (kProgressDotSize - 2 * kProgressRingWidth) * (kProgressDotSize - 2 * kProgressRingWidth);
    for (std::size_t i = 0; i < points.size(); ++i) {
        spec.marks.push_back(ChartSpec::Dot{line.points[i], ring, opaque(Palette::jovraLight)});
        // A provisional rating shows as a ring: the background fills its middle.
        if (points[i].isProvisional)
            spec.marks.push_back(ChartSpec::Dot{line.points[i], hole, opaque(Palette::background)});
    }
    return spec;
}

// One mark per plotted flight, at its number, so numbers missing from the points get no label.
std::vector<ChartSpec::AxisMark> progressXMarks(const std::vector<PilotRatingOverview::Point>& points) {
    std::vector<ChartSpec::AxisMark> marks;
    for (const auto& p : points) marks.push_back({static_cast<double>(p.number), FlightReviewCopy::digits(p.number)});
    return marks;
}

}  // namespace jovra::ReviewCharts
