#pragma once

#include <optional>
#include <string>

// What the small review widgets show, worked out without a toolkit so the views only draw.
namespace jovra::ReviewWidgetText {

inline constexpr const char* kMissing = "\u2014";
inline constexpr const char* kRecording = "RECORDING";
inline constexpr const char* kRecordingHelp = "This flight is being recorded. It is saved when it ends.";
inline constexpr const char* kFinalisingHelp = "Black box: remain stopped while JOVRA completes your flight record.";
inline constexpr const char* kOutOfHundred = "/ 100";

// "FINALISING " and the caller's countdown.
std::string finalising(const std::string& countdown);
// Remaining seconds as "%02d:%02d" minutes and seconds; negative counts as zero.
std::string countdown(long long seconds);

// A component's points in decimal, or the dash when there are none.
std::string componentPoints(std::optional<int> points);
// Width of a component bar's fill: points clamped to 0…100 (none counts as 0) of the bar.
double componentFillWidth(std::optional<int> points, double barWidth);

std::string statValue(const std::optional<std::string>& value);
// The unit shows only beside a present value.
std::string statUnit(const std::optional<std::string>& value, const std::string& unit);

// The spoken value of a metric cell: the value, and the unit after a blank when there is one.
std::string metricAccessibilityValue(const std::string& value, const std::string& unit);

}  // namespace jovra::ReviewWidgetText
