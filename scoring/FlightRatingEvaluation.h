#pragma once

#include <optional>
#include <string_view>

#include "flight/FlightRecord.h"
#include "scoring/RatingConfiguration.h"

namespace jovra {

// Whether a flight counts toward the pilot rating, and if not, why.
enum class PilotRatingEligibility {
    eligible,
    interrupted,
    noTouchdown,
    outsideScoringRange,
    approachOutsideScoringRange,
    approachNotMeasured,
    gapInFinalMinute,
    notDescending,
    gapBeforeFinalMinute,
};

// The case name, e.g. "gapInFinalMinute".
std::string_view rawValue(PilotRatingEligibility eligibility);

// Whether the scoring-range check saw every interval peak of the window (full sample
// rate) or only the once-a-second track readings.
enum class ApproachRangeCheck { fullRate, oneHertz };

std::string_view rawValue(ApproachRangeCheck check);

// The verdict and scores of one stored flight, recomputed whenever needed.
struct FlightRatingEvaluation {
    struct Inputs {
        double touchdownVsFpm = 0;
        std::optional<double> peakLandingG;
        std::optional<bool> bounced;
        double madVsFpm = 0;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    struct Scores {
        double touchdown = 0;
        double gPenalty = 0;
        double bouncePenalty = 0;
        double landing = 0;
        double approach = 0;
        double flight = 0;
        friend bool operator==(const Scores&, const Scores&) = default;
    };
    struct RangeCheck {
        bool exceeded = false;
        ApproachRangeCheck kind = ApproachRangeCheck::oneHertz;
        friend bool operator==(const RangeCheck&, const RangeCheck&) = default;
    };

    Uuid id;
    WallDate startedAt;
    int ratingVersion = 0;
    PilotRatingEligibility eligibility = PilotRatingEligibility::noTouchdown;
    std::optional<Inputs> inputs;  // eligible and approachOutsideScoringRange only
    std::optional<Scores> scores;  // eligible only
    std::optional<double> landingScore;
    std::optional<ApproachRangeCheck> approachRangeCheck;

    static FlightRatingEvaluation evaluate(const FlightRecord& record, const RatingConfiguration& configuration);
    // Whether any approach or touchdown reading within [from, to] exceeds the scoring range.
    static RangeCheck checkScoringRange(const FlightRecord& record, const RatingConfiguration& configuration,
                                        double from, double to);

    friend bool operator==(const FlightRatingEvaluation&, const FlightRatingEvaluation&) = default;
};

// Points 0..100 for a signed touchdown V/S; 0 when not finite.
double touchdownScore(const RatingConfiguration& configuration, double touchdownVsFpm);
// Points 0..100 for the approach's median absolute deviation; 0 when not finite.
double approachScore(const RatingConfiguration& configuration, double madVsFpm);
// A score as whole points 0..100: rounded to 1e-9 first so that 49.4999999996 shows
// as 50, then half away from zero; not a number gives 0.
int ratingPoints(double score);

}  // namespace jovra
