/*
 * Builds the flight history rows and the variation trend, and words both for display. Each record
 * is turned into a debrief, then an approach window, then one row; the trend is made from those
 * rows, not from the records. The text functions only read finished rows or points, and
 * trendDescription relies on the oldest-first order that FlightTrendPoint::points establishes.
 */
#include "scoring/FlightHistoryItem.h"

#include <algorithm>
#include <cmath>

#include "scoring/ApproachWindow.h"
#include "scoring/FlightDebrief.h"
#include "scoring/FlightReviewCopy.h"

namespace jovra {
// Runs the full debrief and approach analysis for each record, so the cost grows with the track
// lengths as well as the number of flights.
std::vector<FlightHistoryItem> FlightHistoryItem::items(const std::vector<FlightRecord>& records) {
    std::vector<FlightHistoryItem> out;
    out.reserve(records.size());
    for (const auto& r : records) {
        const FlightDebrief debrief = FlightDebrief::make(r);
        // The history shows the final minute as stored, without the sanity check.
        const ApproachWindow w = ApproachWindow::analyse(r, debrief, /*fromTopOfDescent=*/false);
        FlightHistoryItem item;
        item.id = r.id;
        item.startedAt = r.startedAt;
        item.departureIdent = r.departureIdent;
        item.arrivalIdent = r.arrivalIdent;
        item.simDurationSec = debrief.simDurationSec;
        if (debrief.touchdown) item.touchdownVsFpm = debrief.touchdown->vsFpm;
        item.interrupted = r.interrupted;
        // The variation is kept only for a gap-free window whose second half was still descending
        // by its median. A median of -620 passes, while 0 or +40 leaves the field absent.
        if (w.hasGap == false && std::isfinite(w.madVsFpm) && w.madVsFpm >= 0 &&
            std::isfinite(w.secondHalfMedianVsFpm) && w.secondHalfMedianVsFpm < 0)
            item.madVsFpm = w.madVsFpm;
        out.push_back(std::move(item));
    }
    // Uuid order is the order of the upper-case texts.
    std::stable_sort(out.begin(), out.end(), [](const FlightHistoryItem& a, const FlightHistoryItem& b) {
        // The id breaks ties, so the order of flights with equal starts does not depend on the
        // order of the input.
        if (a.startedAt != b.startedAt) return a.startedAt > b.startedAt;
        return a.id > b.id;
    });
    return out;
}

// Rows without a variation are left out. The sort is stable, so flights with equal starts keep the
// order they had in the rows.
std::vector<FlightTrendPoint> FlightTrendPoint::points(const std::vector<FlightHistoryItem>& items) {
    std::vector<FlightTrendPoint> out;
    for (const auto& item : items)
        if (item.madVsFpm && std::isfinite(*item.madVsFpm)) out.push_back({item.id, item.startedAt, *item.madVsFpm});
    std::stable_sort(out.begin(), out.end(),
                     [](const FlightTrendPoint& a, const FlightTrendPoint& b) { return a.startedAt < b.startedAt; });
    // A single point shows no change, so it is dropped and callers see an empty trend.
    if (out.size() < 2) out.clear();
    return out;
}

namespace FlightReviewCopy {

// Compares the two ends in time, not the smallest and largest values: a first point of 84.6 and a
// last of 61.2 read as 85 and 61.
std::string trendDescription(const std::vector<FlightTrendPoint>& points) {
    if (points.size() < 2) return "Not enough measured flights";
    return digits(static_cast<long long>(points.size())) + " flights, from " +
           wholeDigits(std::round(points.front().madVsFpm)) + " to " + wholeDigits(std::round(points.back().madVsFpm)) +
           " feet per minute of variation";
}

// An unknown airport is spelled out as a word here, and a missing touchdown is left out
// altogether, unlike in the short column texts below, which show a placeholder.
std::string historyRowDescription(const FlightHistoryItem& item, const ReviewDateFormat& dates) {
    std::string out = item.departureIdent.value_or("unknown") + " to " + item.arrivalIdent.value_or("unknown");
    out += ", " + dates.format(item.startedAt, ReviewDateFormat::Style::dayMonthTime);
    out += ", " + duration(item.simDurationSec);
    if (item.interrupted) out += ", incomplete recording";
    if (item.touchdownVsFpm && std::isfinite(*item.touchdownVsFpm))
        out += ", touchdown " + signedNumber(item.touchdownVsFpm) + " feet per minute";
    return out;
}

std::string historyRoute(const FlightHistoryItem& item) {
    return item.departureIdent.value_or(std::string(kMissing)) + " \u2192 " +
           item.arrivalIdent.value_or(std::string(kMissing));
}

// A rate that is present but not finite is treated like a missing one.
std::string historyTouchdown(const FlightHistoryItem& item) {
    if (!item.touchdownVsFpm || !std::isfinite(*item.touchdownVsFpm)) return "TDN " + std::string(kMissing);
    return "TDN " + signedNumber(item.touchdownVsFpm) + " FPM";
}

}  // namespace FlightReviewCopy
}  // namespace jovra
