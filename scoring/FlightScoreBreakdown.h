/*
 * Carries the points of one eligible flight from its evaluation to display text. `make` produces a
 * plain value that can be compared and copied, and the functions in `FlightReviewCopy` read it
 * without changing it. Those that take a `PilotRatingOverview` describe the rating as a whole
 * instead, and an empty optional from them means the line is left out.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scoring/FlightRatingEvaluation.h"
#include "scoring/PilotRatingOverview.h"
#include "scoring/RatingConfiguration.h"
#include "scoring/ReviewDateFormat.h"

namespace jovra {

// How one scored flight's points were made.
struct FlightScoreBreakdown {
    // Keeps its sign for display, although the score depends only on the magnitude.
    double touchdownVsFpm = 0;
    double touchdownScore = 0;
    std::optional<double> peakLandingG;
    // Penalties are stored as positive points to subtract; the minus sign is added only in the
    // text.
    double gPenalty = 0;
    // Absent means not known, which is shown as such and costs no points.
    std::optional<bool> bounced;
    double bouncePenalty = 0;
    // Whole points, unlike the touchdown score and penalties, which keep their fractions.
    int landing = 0;
    bool landingHeldAtLimit = false;  // the landing score was held at 0 or 100
    double madVsFpm = 0;
    int approach = 0;
    int flight = 0;

    // Absent unless the flight is eligible with inputs and scores.
    static std::optional<FlightScoreBreakdown> make(const FlightRatingEvaluation& evaluation);

    friend bool operator==(const FlightScoreBreakdown&, const FlightScoreBreakdown&) = default;
};

namespace FlightReviewCopy {

struct WhyRow {
    std::string label;
    std::string measured;
    // Touchdown points or a penalty in the landing rows, the approach score in the approach row.
    std::string effect;
    friend bool operator==(const WhyRow&, const WhyRow&) = default;
};

struct WhyRows {
    std::vector<WhyRow> landing;
    std::vector<WhyRow> approach;
    friend bool operator==(const WhyRows&, const WhyRows&) = default;
};

// A score or penalty to one decimal, digits alone when whole: 30, 12.5.
std::string scoreText(double value);
WhyRows whyRows(const FlightScoreBreakdown& breakdown);
std::string flightScoreLine(const FlightScoreBreakdown& breakdown, const RatingConfiguration& configuration);
std::string percent(double fraction);
std::string windowNote(const RatingConfiguration& configuration);
std::vector<std::string> qualifyingEvidence(const RatingConfiguration& configuration);
// "↑ +4", "↓ −3", "0".
std::optional<std::string> delta(std::optional<int> change);
std::optional<std::string> fromLastDelta(const PilotRatingOverview& overview);
std::optional<std::string> ratingChangeLine(const PilotRatingOverview& overview,
                                            const ReviewDateFormat& dates = reviewDateFormat());
std::optional<std::string> latestNotScoredLine(const PilotRatingOverview& overview,
                                               const ReviewDateFormat& dates = reviewDateFormat());
std::string provisionalCaption(const PilotRatingOverview& overview);
std::optional<std::string> fullRatingHint(const PilotRatingOverview& overview);
std::optional<std::string> otherFlightsNote(int count);
std::string lastScoredHeader(const PilotRatingOverview& overview, const ReviewDateFormat& dates = reviewDateFormat());

}  // namespace FlightReviewCopy
}  // namespace jovra
