#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scoring/ApproachReplay.h"

// What the replay screen shows for one clock position, worked out without a toolkit.
namespace jovra::ReplayScreenText {

struct Readout {
    std::string label;
    std::string value;
    std::string unit;
    bool operator==(const Readout&) const = default;
};

// The position clamped into the window; a non-finite one gives its start.
double shownTime(const ApproachReplay& replay, double position);
// How far along the window the position is, 0…1; 0 for an empty window.
double scrubFraction(const ApproachReplay& replay, double position);

// The scrub bar's round thumb, whole within a track `width` wide at every fraction:
// its centre, and the fraction a press at `x` stands for (the centre's inverse).
inline constexpr double kScrubThumbDiameter = 12;
double scrubThumbCentre(double width, double fraction);
double scrubFractionAt(double width, double x);

// The sentences over the map; empty when there is nothing to say.
std::string notes(const ApproachReplay& replay);
std::string chartCaption(const ApproachReplay& replay, double shown);
std::string chartSummary(const ApproachReplay& replay);
// The accessibility slider's value text.
std::string positionDescription(const ApproachReplay& replay, double shown, const std::optional<TrackSample>& sample);
// ELAPSED, ALT and IAS under the map.
std::vector<Readout> readouts(const ApproachReplay& replay, double shown, const std::optional<TrackSample>& sample);
// The time the chart marks: the shown sample's, else the position itself.
double chartTime(const std::optional<TrackSample>& sample, double position);

}  // namespace jovra::ReplayScreenText
