#pragma once

#include <vector>

#include "review/ChartSpec.h"
#include "scoring/FlightHistoryItem.h"
#include "scoring/PilotRatingOverview.h"

// The review's small charts as data: the descent-rate variation of the history screen and
// the rating's progress on the rating page.
namespace jovra::ReviewCharts {

// A value domain from zero that holds every value, on a round step giving about
// `desired` marks, with one mark per step. Non-finite values are left out.
struct ValueAxis {
    ChartSpec::Domain domain;
    std::vector<ChartSpec::AxisMark> marks;
};
ValueAxis valueAxis(const std::vector<double>& values, int desired);

// Variation over time, oldest left: a line through the points (two or more) and a dot at
// each; x is the start time in seconds since 1970, y feet per minute.
ChartSpec trend(const std::vector<FlightTrendPoint>& points);

// Plot-area padding at each end of the progress chart's x axis, in points.
inline constexpr double kProgressPadding = 14;
inline constexpr double kProgressDotSize = 7;
inline constexpr double kProgressRingWidth = 1.5;

// The rating after each scored flight on a fixed 0…100 scale, x by the flight's number,
// padded by kProgressPadding at both ends of a plot `plotWidth` points wide; provisional
// ratings are hollow dots.
ChartSpec progress(const std::vector<PilotRatingOverview::Point>& points, double plotWidth);
// One value label under every point.
std::vector<ChartSpec::AxisMark> progressXMarks(const std::vector<PilotRatingOverview::Point>& points);

}  // namespace jovra::ReviewCharts
