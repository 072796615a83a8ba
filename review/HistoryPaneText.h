#pragma once

#include <string>
#include <vector>

#include "scoring/FlightHistoryItem.h"

// The flight-history screen's own texts, beside the row and trend texts of FlightReviewCopy.
namespace jovra::HistoryPaneText {

inline constexpr const char* kTitle = "FLIGHT HISTORY";
inline constexpr const char* kTrendTitle = "DESCENT-RATE VARIATION";
inline constexpr const char* kTrendAccessibilityLabel = "Descent-rate variation across recent flights";
inline constexpr const char* kBackHelp = "Back to the Pilot Rating and last flight";
inline constexpr const char* kRowHelp = "Open this flight's review";
inline constexpr const char* kRowAccessibilityHint = "Opens this flight's review";

// "1 FLIGHT", else the number and " FLIGHTS" (also for none).
std::string flightCount(std::size_t count);
// The row's second line: duration, and " · incomplete" for an interrupted recording.
std::string durationLine(const FlightHistoryItem& item);
// Under the trend chart: how many flights it shows and how to read it.
std::string trendCaption(std::size_t points);

}  // namespace jovra::HistoryPaneText
