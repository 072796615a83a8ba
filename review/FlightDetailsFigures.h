#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "review/LedgerRowModel.h"
#include "scoring/DebriefEvidence.h"
#include "scoring/FlightDebrief.h"
#include "scoring/FlightProfile.h"
#include "scoring/FlightScoreBreakdown.h"
#include "scoring/PilotRatingDisplay.h"

// The figures of one flight's review cards: landing and takeoff metrics, what the flight
// did to the rating and how its scores were made, the ledger, the evidence list and the
// footer. Missing values read "—" and lose their unit; no cell or row is ever dropped.
namespace jovra::FlightDetailsFigures {

struct Cell {
    std::string label;
    std::string value;
    std::string unit;
    bool operator==(const Cell&) const = default;
};

// How many columns of at least 64 points, 10 apart, the metric grid shows in a width
// (at least one, at most one per cell).
int metricColumns(double width, int cells);

// "TDN 12:04" / "T/O 0:35", or empty without the marker.
std::string landingCaption(const FlightProfile& profile);
std::string takeoffCaption(const FlightProfile& profile);

// The sentence that replaces the landing grid when no touchdown was recorded.
std::optional<std::string> landingMissing(const FlightDebrief& debrief);
// The touchdown rate with its sign, and its spoken form.
std::string touchdownReadout(const FlightDebrief& debrief);
std::string touchdownSpoken(const FlightDebrief& debrief);
std::vector<Cell> landingCells(const FlightDebrief& debrief, std::optional<bool> bounced);

std::optional<std::string> takeoffMissing(const FlightDebrief& debrief);
std::vector<Cell> takeoffCells(const FlightDebrief& debrief);

// The top of the PILOT RATING card: the rating after a scored flight, or why it was not
// scored and the rating that stood.
struct RatingBlock {
    std::string heading;
    std::optional<int> rating;  // scored flights only
    std::string text;
    std::optional<std::string> note;  // not-scored flights only
    bool operator==(const RatingBlock&) const = default;
};
std::optional<RatingBlock> ratingBlock(const std::optional<PilotRatingDisplay>& rating);
std::string ratingSpoken(int rating);

std::vector<Cell> scoreCells(const FlightScoreBreakdown& breakdown);

struct ScoreRow {
    std::string label;
    std::string measured;  // empty: not shown
    std::string effect;
    bool emphasised = false;
    bool operator==(const ScoreRow&) const = default;
};
// "Why this score?": the landing rows and total, the clamp note, the approach rows and
// total, and how the flight score is made.
struct Breakdown {
    std::vector<ScoreRow> landing;
    std::optional<std::string> limitNote;
    std::vector<ScoreRow> approach;
    std::string flightLine;
    bool operator==(const Breakdown&) const = default;
};
Breakdown breakdown(const FlightScoreBreakdown& breakdown);

// The FLIGHT card's nine rows.
std::vector<LedgerRowModel> ledgerRows(const FlightDebrief& debrief);
// The debrief's evidence lines, then the ignored readings when there are any.
std::vector<std::string> evidenceRows(const FlightDebrief& debrief, const DebriefEvidence& evidence);
std::string evidenceToggleTitle(bool showing);
std::array<std::string, 3> footerLines(const FlightDebrief& debrief);

}  // namespace jovra::FlightDetailsFigures
