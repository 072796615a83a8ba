#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flight/FlightRecord.h"
#include "scoring/ReviewDateFormat.h"

namespace jovra {

// One row of the flight history.
struct FlightHistoryItem {
    Uuid id;
    WallDate startedAt;
    std::optional<std::string> departureIdent;
    std::optional<std::string> arrivalIdent;
    double simDurationSec = 0;
    std::optional<double> touchdownVsFpm;
    bool interrupted = false;
    // Descent-rate variation of the final minute, only when it was measured cleanly.
    std::optional<double> madVsFpm;

    // One item per record, newest first; equal starts by descending id text.
    static std::vector<FlightHistoryItem> items(const std::vector<FlightRecord>& records);

    friend bool operator==(const FlightHistoryItem&, const FlightHistoryItem&) = default;
};

// One measured flight on the descent-rate variation trend.
struct FlightTrendPoint {
    Uuid id;
    WallDate startedAt;
    double madVsFpm = 0;

    // Oldest first; empty unless at least two flights were measured.
    static std::vector<FlightTrendPoint> points(const std::vector<FlightHistoryItem>& items);

    friend bool operator==(const FlightTrendPoint&, const FlightTrendPoint&) = default;
};

namespace FlightReviewCopy {
std::string trendDescription(const std::vector<FlightTrendPoint>& points);
std::string historyRowDescription(const FlightHistoryItem& item, const ReviewDateFormat& dates = reviewDateFormat());
std::string historyRoute(const FlightHistoryItem& item);
std::string historyTouchdown(const FlightHistoryItem& item);
}  // namespace FlightReviewCopy

}  // namespace jovra
