#pragma once

namespace jovra {

// The one set of tuning values every rating computation uses. Nothing reads them
// from settings or files; a default-constructed value is the configuration.
struct RatingConfiguration {
    int ratingVersion = 1;
    double touchdownFullScoreFpm = 240;
    double touchdownZeroScoreFpm = 840;
    double scoringRangeFpm = 3000;
    double gPenaltyStartG = 1.4;
    double gPenaltyFullG = 2.4;
    double gPenaltyMax = 30;
    double bouncePenaltyPoints = 15;
    double approachFullScoreMADFpm = 100;
    double approachZeroScoreMADFpm = 500;
    double consistencyPointsPerMAD = 4;
    int windowSize = 5;
    int provisionalUntil = 5;
    int consistencyMinimumFlights = 2;
    double finalMinuteStartGapSec = 3;
    double landingWeight = 0.4;
    double approachWeight = 0.4;
    double consistencyWeight = 0.2;
    double flightLandingWeight = 0.5;
    double flightApproachWeight = 0.5;

    friend bool operator==(const RatingConfiguration&, const RatingConfiguration&) = default;
};

}  // namespace jovra
