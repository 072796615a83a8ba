/*
 * Words the flight count, duration and trend lines of the history, leaving number and time
 * formatting to FlightReviewCopy.
 */
#include "review/HistoryPaneText.h"

#include "scoring/FlightReviewCopy.h"

namespace jovra::HistoryPaneText {

std::string flightCount(std::size_t count) {
    // Only a count of exactly one is singular; zero takes the plural like larger counts.
    if (count == 1) return "1 FLIGHT";
    return FlightReviewCopy::digits(static_cast<long long>(count)) + " FLIGHTS";
}

std::string durationLine(const FlightHistoryItem& item) {
    return FlightReviewCopy::duration(item.simDurationSec) + (item.interrupted ? " \u00b7 incomplete" : "");
}

std::string trendCaption(std::size_t points) {
    return FlightReviewCopy::digits(static_cast<long long>(points)) +
           " flights with usable final-approach evidence \u00b7 oldest left \u00b7 FPM";
}

}  // namespace jovra::HistoryPaneText
