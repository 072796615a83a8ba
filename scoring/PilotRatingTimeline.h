#pragma once

#include <optional>
#include <vector>

#include "flight/FlightRecord.h"
#include "scoring/FlightRatingEvaluation.h"
#include "scoring/RatingConfiguration.h"

namespace jovra {

// The rating as it stood after one eligible flight.
struct PilotRatingSnapshot {
    Uuid flightID;
    int ratingVersion = 0;
    int rating = 0;
    double landing = 0;   // median landing score of the window
    double approach = 0;  // median approach score of the window
    std::optional<double> consistency;
    int windowCount = 0;
    int eligibleCountSoFar = 0;
    bool isProvisional = true;
    int landingPoints = 0;
    int approachPoints = 0;
    std::optional<int> consistencyPoints;

    // window: the scores of the window's flights, oldest first, closed by `evaluation`.
    static PilotRatingSnapshot make(const FlightRatingEvaluation& evaluation,
                                    const std::vector<FlightRatingEvaluation::Scores>& window, int eligibleCountSoFar,
                                    const RatingConfiguration& configuration);

    friend bool operator==(const PilotRatingSnapshot&, const PilotRatingSnapshot&) = default;
};

// Every stored flight replayed in time order, with the rating after each eligible one.
struct PilotRatingTimeline {
    struct Entry {
        Uuid flightID;
        WallDate startedAt;
        PilotRatingEligibility eligibility = PilotRatingEligibility::noTouchdown;
        std::optional<PilotRatingSnapshot> snapshotAfter;  // flights that counted
        std::optional<PilotRatingSnapshot> ratingBefore;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    int ratingVersion = 0;
    std::vector<Entry> entries;  // oldest first
    std::optional<PilotRatingSnapshot> current;
    std::optional<PilotRatingSnapshot> previous;
    std::optional<int> ratingDelta;
    std::optional<int> landingDelta;
    std::optional<int> approachDelta;
    std::optional<int> consistencyDelta;
    int consecutiveEligible = 0;
    int eligibleCount = 0;
    bool isProvisional = true;
    bool highestSoFar = false;
    std::optional<int> highestFullRating;
    std::optional<int> sinceFirst;

    static PilotRatingTimeline fromRecords(const std::vector<FlightRecord>& records,
                                           const RatingConfiguration& configuration);
    static PilotRatingTimeline build(std::vector<FlightRatingEvaluation> evaluations,
                                     const RatingConfiguration& configuration);

    friend bool operator==(const PilotRatingTimeline&, const PilotRatingTimeline&) = default;
};

// How alike the flight scores are: 100 less 4 points per point of median absolute
// deviation; absent with fewer than the configured minimum of scores.
std::optional<double> consistencyScore(const std::vector<double>& flightScores,
                                       const RatingConfiguration& configuration);

}  // namespace jovra
