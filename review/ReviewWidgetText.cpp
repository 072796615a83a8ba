/*
 * Formats the values the small review widgets show; each function is a plain mapping from its
 * arguments, with a missing value turned into a dash, an empty unit or an empty bar.
 */
#include "review/ReviewWidgetText.h"

#include <algorithm>
#include <charconv>

namespace jovra::ReviewWidgetText {

namespace {
std::string decimalText(long long value) {
    // 24 characters hold the longest value, 19 digits and a sign. to_chars writes no terminator,
    // so the string ends at the returned pointer.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string twoDigits(long long value) {
    std::string text = decimalText(value);
    return text.size() < 2 ? "0" + text : text;
}
}  // namespace

std::string finalising(const std::string& countdownText) { return "FINALISING " + countdownText; }

std::string countdown(long long seconds) {
    seconds = std::max(0LL, seconds);
    // Minutes don't roll over into hours: 3725 seconds read 62:05.
    return twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
}

std::string componentPoints(std::optional<int> points) { return points ? decimalText(*points) : std::string(kMissing); }

double componentFillWidth(std::optional<int> points, double barWidth) {
    const int p = std::clamp(points.value_or(0), 0, 100);
    // With a bar 200 wide, 60 points fill 120 and 150 points fill 200.
    return std::max(0.0, barWidth) * p / 100.0;
}

std::string statValue(const std::optional<std::string>& value) { return value ? *value : std::string(kMissing); }

std::string statUnit(const std::optional<std::string>& value, const std::string& unit) {
    return value ? unit : std::string();
}

std::string metricAccessibilityValue(const std::string& value, const std::string& unit) {
    return unit.empty() ? value : value + " " + unit;
}

}  // namespace jovra::ReviewWidgetText
