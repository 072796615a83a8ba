#pragma once

#include <optional>
#include <string>
#include <vector>

#include "review/PilotReview.h"
#include "scoring/ReviewDateFormat.h"

// What the review tab's summary screen and its placeholder say, worked out without a
// toolkit so the pane only lays it out.
namespace jovra::ReviewPaneText {

inline constexpr const char* kTitle = "PILOT REVIEW";
inline constexpr const char* kNoRating = "No rating yet";
inline constexpr const char* kNoRatingSentence = "Your Pilot Rating starts with your first scored landing.";
inline constexpr const char* kRatingLinkHelp = "How your rating is made, the flights it uses and how it has moved";
inline constexpr const char* kDetailsHelp = "This flight's review: profile, landing, scores and debrief";
inline constexpr const char* kHistoryHelp = "Every flight recorded on this computer, newest first";
inline constexpr const char* kFooter = "Recorded on this computer from X-Plane's own data. Nothing leaves it.";

// The placeholder's message while no flight is stored.
std::string emptyMessage(const PilotReview::Summary& review);
// The black box's time left as "mm:ss" while it finalises; none otherwise.
std::optional<std::string> finalisingCountdown(const PilotReview::Summary& review);

// "PROVISIONAL · 2 OF 5 SCORED FLIGHTS" or "BASED ON YOUR LAST 5 ELIGIBLE FLIGHTS".
std::string ratingBasis(const PilotReview::Summary::Rating& rating);
// "▲ 3" or "▼ 4"; none for no change.
std::optional<std::string> ratingDelta(std::optional<int> delta);

// "TODAY 09:05", "YESTERDAY 23:59" or "3 MAR 07:30", by the calendar of `dates`.
std::string dateLabel(WallDate date, WallDate now, const ReviewDateFormat& dates = reviewDateFormat());
// The aircraft type, when known, and the date label.
std::string lastFlightHeader(const PilotReview::Summary::LastFlight& last, WallDate now,
                             const ReviewDateFormat& dates = reviewDateFormat());
// An airport of the route, or the dash.
std::string routeAirport(const std::optional<std::string>& ident);
// "42 MIN · 123 NM"; empty when both are missing.
std::string durationAndDistance(const PilotReview::Summary::LastFlight& last);

struct StatCell {
    std::string label;
    std::optional<std::string> value;
    std::string unit;
    bool operator==(const StatCell&) const = default;
};
// The last-flight card's two rows of two figures, row by row.
std::vector<StatCell> lastFlightStats(const PilotReview::Summary::LastFlight& last);

}  // namespace jovra::ReviewPaneText
