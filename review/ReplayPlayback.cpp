/*
 * Runs a replay clock between paused and playing. While it plays, the position is worked out from
 * an anchor, a position paired with an uptime, and not by adding up ticks, so late or skipped
 * ticks cause no drift.
 */
#include "review/ReplayPlayback.h"

#include <algorithm>
#include <cmath>

namespace jovra::ReplayPlayback {

namespace {
double clampInto(double t, double lower, double upper) {
    // std::clamp would let NaN through, so any non-finite time becomes the lower end.
    return std::isfinite(t) ? std::clamp(t, lower, upper) : lower;
}
}  // namespace

ReplayClock opened(const ApproachReplay& replay) {
    ReplayClock clock;
    clock.range = {replay.startT, replay.endT};
    clock.position = replay.startT;
    clock.isPlaying = false;
    clock.anchorPosition = replay.startT;
    clock.anchorNow = 0;
    return clock;
}

void pause(ReplayClock& clock, double now) {
    if (!clock.isPlaying) return;
    // Anchored at 10 s at uptime 500, a pause at 503.5 stops at 13.5, or at the range's end if
    // that is sooner. A non-finite now keeps the last position.
    if (std::isfinite(now))
        clock.position = std::min(clock.anchorPosition + std::max(0.0, now - clock.anchorNow), clock.range.upper);
    clock.isPlaying = false;
}

void seek(ReplayClock& clock, double t) {
    clock.position = clampInto(t, clock.range.lower, clock.range.upper);
    clock.isPlaying = false;
}

void togglePlayback(ReplayClock& clock, double now) {
    if (clock.isPlaying)
        pause(clock, now);
    else
        clock.play(now);
}

void adjustPosition(ReplayClock& clock, const ApproachReplay& replay, bool increment) {
    const double t = clampInto(clock.position, replay.startT, replay.endT);
    seek(clock, replay.step(t, increment));
}

bool tick(ReplayClock& clock, double now) {
    if (!clock.isPlaying) return false;
    if (std::isfinite(now)) {
        const double elapsed = now - clock.anchorNow;
        const double candidate = elapsed < 0 ? clock.anchorPosition : clock.anchorPosition + elapsed;
        clock.position = std::min(candidate, clock.range.upper);
    }
    // The tick that reaches the end still stores the final position before it returns false.
    if (clock.range.upper <= clock.position) clock.isPlaying = false;
    return clock.isPlaying;
}

}  // namespace jovra::ReplayPlayback
