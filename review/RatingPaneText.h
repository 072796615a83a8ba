#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scoring/PilotRatingOverview.h"
#include "scoring/RatingConfiguration.h"
#include "scoring/ReviewDateFormat.h"

// The pilot-rating page's texts, beside those of FlightReviewCopy; numbers in plain digits.
namespace jovra::RatingPaneText {

inline constexpr const char* kTitle = "PILOT RATING";
inline constexpr const char* kReading = "Reading your flights\u2026";
inline constexpr const char* kBackHelp = "Back to the Pilot Rating and last flight";
inline constexpr const char* kNoRating = "No rating yet";
inline constexpr const char* kUntilThen = " Until then it can move a lot from one flight to the next.";
inline constexpr const char* kMiddleValueNote =
    "Flight combines that flight's Landing and Approach. Your rating uses the middle value of each score "
    "across these flights, so one unusual flight barely moves it.";
inline constexpr const char* kHollowNote = "Hollow points are provisional ratings.";
inline constexpr const char* kComputedHere = "Computed on this computer from JOVRA-recorded flights.";
inline constexpr const char* kFlightCounts = "A flight counts when";

// The header's count: empty without an overview, else "1 ELIGIBLE FLIGHT" or "N ELIGIBLE FLIGHTS".
std::string eligibleCount(const std::optional<PilotRatingOverview>& overview);
// Under "No rating yet".
std::string noRatingSentence(const RatingConfiguration& configuration);

// The rating card's basis line, upper-cased: provisional caption or "BASED ON YOUR LAST N …".
std::string basis(const PilotRatingOverview& overview);
// The hint under a provisional basis; none when no more flights are needed.
std::optional<std::string> provisionalHint(const PilotRatingOverview& overview);

struct ComponentRow {
    std::string name;
    PilotRatingOverview::Component component;
    std::string description;
    bool operator==(const ComponentRow&) const = default;
};
// Landing, Approach and Consistency with what each measures.
std::vector<ComponentRow> componentRows(const PilotRatingOverview& overview, const RatingConfiguration& configuration);

// One flight of the rating's window.
std::string arrival(const PilotRatingOverview::Flight& flight);
std::string flightSubline(const PilotRatingOverview::Flight& flight,
                          const ReviewDateFormat& dates = reviewDateFormat());
std::string flightAccessibilityLabel(const PilotRatingOverview::Flight& flight,
                                     const ReviewDateFormat& dates = reviewDateFormat());
std::string flightAccessibilityValue(const PilotRatingOverview::Flight& flight);

struct FigureTile {
    std::string value;  // the dash when missing
    bool missing = false;
    std::string caption;
    bool operator==(const FigureTile&) const = default;
};
// Since first, from the last scored flight, highest full rating.
std::vector<FigureTile> progressFigures(const PilotRatingOverview& overview,
                                        const ReviewDateFormat& dates = reviewDateFormat());
bool hasProvisionalPoint(const PilotRatingOverview& overview);
std::string progressAccessibilityLabel(const PilotRatingOverview& overview);
std::string progressAccessibilityValue(const PilotRatingOverview& overview);

struct ComponentShare {
    std::string name;
    std::string share;
    bool operator==(const ComponentShare&) const = default;
};
std::vector<ComponentShare> componentShares(const RatingConfiguration& configuration);

}  // namespace jovra::RatingPaneText
