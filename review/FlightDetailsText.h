#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scoring/FlightDebrief.h"
#include "scoring/FlightProfile.h"
#include "scoring/ReviewDateFormat.h"

// The texts of one flight's review screen above its cards: the header, the route, the
// warning banner, the profile's captions and spoken summary, and the replay button.
namespace jovra::FlightDetailsText {

// Tolerance of the profile scrub on the details screen, seconds.
inline constexpr double kScrubToleranceSec = 4;

// The back link's help text: the history when opened from it, else the review.
std::string backHelp(const std::string& backTitle);
// Type and tail, or "Aircraft not recorded".
std::string aircraft(const FlightDebrief& debrief);

struct RouteIdent {
    std::string text;       // "——" when missing or empty
    bool recorded = false;  // drawn in the primary colour, even when empty
    bool operator==(const RouteIdent&) const = default;
};
RouteIdent routeIdent(const std::optional<std::string>& ident);
// Flight time in minutes (or hours and minutes) and, when known, the distance.
std::string timeAndDistance(const FlightDebrief& debrief);
std::string startedText(const FlightDebrief& debrief, WallDate now, const ReviewDateFormat& dates = reviewDateFormat());
// The header's right side: time and distance, then when it started ("10 NM · Today · 06:27").
std::string headerDetail(const FlightDebrief& debrief, WallDate now,
                         const ReviewDateFormat& dates = reviewDateFormat());
// "Arrival airport not recorded" for a complete flight without an arrival ident.
std::optional<std::string> arrivalNote(const FlightDebrief& debrief);

struct Banner {
    std::string title;  // with its trailing blank
    std::string notes;
    bool operator==(const Banner&) const = default;
};
// Only for an interrupted recording, a telemetry gap or skipped segments.
std::optional<Banner> banner(const FlightDebrief& debrief);

std::vector<FlightProfile::Caption> chartCaptions(const FlightProfile& profile, const FlightDebrief& debrief);
// The PROFILE card's caption for the current scrub time.
std::string profileCaption(const FlightProfile& profile, std::optional<double> scrubT);
std::string profileSummary(const FlightProfile& profile, const FlightDebrief& debrief);

struct ReplayButton {
    std::string help;
    std::string accessibilityHint;
    bool operator==(const ReplayButton&) const = default;
};
ReplayButton replayButton(const FlightDebrief& debrief);
// The aircraft text, then the arrival ident when the debrief has one (even empty).
std::string replayTitle(const FlightDebrief& debrief);

}  // namespace jovra::FlightDetailsText
