#pragma once

#include "scoring/ApproachReplay.h"

// The replay screen's playback operations on its clock. `now` is the system uptime in
// seconds, never the wall clock; every operation that moves the position by hand pauses.
namespace jovra::ReplayPlayback {

// A clock paused at the start of the window.
ReplayClock opened(const ApproachReplay& replay);

// Stops at the position reached by now.
void pause(ReplayClock& clock, double now);
// Shows t clamped into the range (non-finite: the start), paused.
void seek(ReplayClock& clock, double t);
void togglePlayback(ReplayClock& clock, double now);
// The accessibility slider's step to the next or previous sample, paused.
void adjustPosition(ReplayClock& clock, const ApproachReplay& replay, bool increment);
// One tick of the playback loop: brings the position up to now and stops at the end.
// Returns whether playback goes on.
bool tick(ReplayClock& clock, double now);

// Interval between playback ticks.
inline constexpr double kTickSeconds = 0.1;

}  // namespace jovra::ReplayPlayback
