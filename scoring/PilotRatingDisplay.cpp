/*
 * Replays the whole history with the opened flight standing in for its stored copy, then reads
 * that flight's entry back from the timeline.
 */
#include "scoring/PilotRatingDisplay.h"

namespace jovra {

std::optional<PilotRatingDisplay> PilotRatingDisplay::make(const FlightRecord& record,
                                                           const std::vector<FlightRecord>& records) {
    std::vector<FlightRecord> all{record};
    for (const auto& r : records)
        if (r.id != record.id) all.push_back(r);
    const PilotRatingTimeline timeline = PilotRatingTimeline::fromRecords(all, RatingConfiguration{});
    for (const auto& entry : timeline.entries) {
        if (entry.flightID != record.id) continue;
        if (entry.snapshotAfter) return PilotRatingDisplay{Scored{*entry.snapshotAfter}};
        // An eligible entry lacks a snapshot only when its evaluation carried no scores, so there
        // is nothing to show.
        if (entry.eligibility == PilotRatingEligibility::eligible) return std::nullopt;
        return PilotRatingDisplay{NotScored{entry.eligibility, entry.ratingBefore}};
    }
    return std::nullopt;
}

}  // namespace jovra
