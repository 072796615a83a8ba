/*
 * Checks a track's vertical speed readings against the climb rate its altitudes imply, and
 * replaces or drops those that do not fit. The cleaning walks the original track and writes to a
 * copy, so a corrected point never affects how a later one is judged. Each point adds at most one
 * entry to the ignored list, with a nearby pause taking precedence over the other reasons. The
 * range function is a separate reader that works on whichever record it is given.
 */
#include "scoring/TrackSanity.h"

#include <cmath>

namespace jovra {

namespace {

constexpr double kTolerance = 3000;  // fpm; widens to |derived| on steep descents
constexpr double kNeighbourSec = 3;
constexpr double kPauseNearSec = 3;

// Written out as two ranges so that a derived value that is not a number is never
// plausible.
bool plausible(double reading, double derived) {
    const double diff = std::abs(reading - derived);
    const double mag = std::abs(derived);
    // A derived -1000 fpm accepts readings from -4000 to 2000, while a derived -5000 accepts
    // -10000 to 0.
    if (mag < kTolerance) return diff <= kTolerance;
    if (mag >= kTolerance) return diff <= mag;
    return false;
}

bool pauseNear(const FlightRecord& record, double t) {
    if (!record.simPauses) return false;
    for (double q : *record.simPauses)
        if (std::abs(q - t) <= kPauseNearSec) return true;
    return false;
}

std::optional<double> climbRate(const TrackSample& from, const TrackSample& to) {
    const double dt = to.simTimeSec - from.simTimeSec;
    // Written as a negated test so that a time step that is not a number is refused along with
    // zero and backward steps.
    if (!(dt > 0) || !std::isfinite(from.altFt) || !std::isfinite(to.altFt)) return std::nullopt;
    // Feet per second become feet per minute: 30 ft lost in 2 s is -900 fpm.
    return (to.altFt - from.altFt) / dt * 60;
}

}  // namespace

std::string_view reasonText(IgnoredReading::Reason reason) {
    switch (reason) {
    case IgnoredReading::Reason::simPaused: return "simPaused";
    case IgnoredReading::Reason::dataGap: return "dataGap";
    case IgnoredReading::Reason::implausible: return "implausible";
    }
    return "implausible";
}

// The index must lie within the track. Each side is checked on its own, so the slope may span up
// to 6 s, or start or end at the point itself when only one neighbour is close.
std::optional<double> derivedVerticalSpeed(const std::vector<TrackSample>& track, std::size_t i) {
    const double t = track[i].simTimeSec;
    std::size_t lower = i;
    std::size_t upper = i;
    if (i > 0 && t - track[i - 1].simTimeSec <= kNeighbourSec) lower = i - 1;
    if (i + 1 < track.size() && track[i + 1].simTimeSec - t <= kNeighbourSec) upper = i + 1;
    if (lower == i && upper == i) return std::nullopt;
    return climbRate(track[lower], track[upper]);
}

std::optional<double> neighbourVerticalSpeed(const std::vector<TrackSample>& track, std::size_t i) {
    const TrackSample* before = i > 0 && std::isfinite(track[i - 1].vsFpm) ? &track[i - 1] : nullptr;
    const TrackSample* after = i + 1 < track.size() && std::isfinite(track[i + 1].vsFpm) ? &track[i + 1] : nullptr;
    if (!before && !after) return std::nullopt;
    if (!after) return before->vsFpm;
    if (!before) return after->vsFpm;
    const double t = track[i].simTimeSec;
    const double dBefore = std::abs(t - before->simTimeSec);
    const double dAfter = std::abs(after->simTimeSec - t);
    // On equal distance the earlier reading wins. There is no time limit here, so the value may
    // come from across a long gap.
    return dAfter < dBefore ? after->vsFpm : before->vsFpm;
}

SanitisedRecord sanitised(const FlightRecord& record) {
    using Reason = IgnoredReading::Reason;
    SanitisedRecord out{record, {}};
    const auto& track = record.track;
    for (std::size_t i = 0; i < track.size(); ++i) {
        const TrackSample& point = track[i];
        TrackSample& clean = out.record.track[i];
        const double t = point.simTimeSec;
        bool listed = false;

        if (std::isfinite(point.vsFpm)) {
            const double v = point.vsFpm;
            if (auto d = derivedVerticalSpeed(track, i)) {
                if (!plausible(v, *d)) {
                    out.ignored.push_back({t, v, pauseNear(record, t) ? Reason::simPaused : Reason::implausible});
                    clean.vsFpm = *d;
                    listed = true;
                }
            } else if (std::abs(v) > kTolerance) {
                out.ignored.push_back({t, v, pauseNear(record, t) ? Reason::simPaused : Reason::dataGap});
                clean.vsFpm = neighbourVerticalSpeed(track, i).value_or(0);
                listed = true;
            }
        }

        if (point.vsPeakFpm && std::isfinite(*point.vsPeakFpm)) {
            const double x = *point.vsPeakFpm;
            // A peak without its own time is reported, and checked for pauses, at the time of its
            // point.
            const double u = point.vsPeakSimTimeSec.value_or(t);
            // The peak was seen between the previous point and this one, so judge it
            // against that interval alone when the previous point is close enough.
            std::optional<double> e;
            if (i > 0 && t - track[i - 1].simTimeSec <= kNeighbourSec)
                e = climbRate(track[i - 1], point);
            else
                e = derivedVerticalSpeed(track, i);
            if (!e) {
                if (std::abs(x) > kTolerance) {
                    // No rate exists to put in the peak's place, so it goes together with its
                    // time.
                    clean.vsPeakFpm.reset();
                    clean.vsPeakSimTimeSec.reset();
                    // When the point's own reading is already listed, the peak is still corrected
                    // but not listed again.
                    if (!listed)
                        out.ignored.push_back({u, x, pauseNear(record, u) ? Reason::simPaused : Reason::dataGap});
                }
            } else if (!plausible(x, *e)) {
                // Only the value changes; the time of the peak stays.
                clean.vsPeakFpm = *e;
                if (!listed)
                    out.ignored.push_back({u, x, pauseNear(record, u) ? Reason::simPaused : Reason::implausible});
            }
        }
    }
    return out;
}

std::optional<std::pair<double, double>> verticalSpeedRange(const FlightRecord& record) {
    std::optional<std::pair<double, double>> range;
    auto take = [&range](double v) {
        // Skipping these matters most for the first value, which sets both ends: a not-a-number
        // there would make every later comparison false.
        if (!std::isfinite(v)) return;
        if (!range) {
            range = std::pair{v, v};
        } else {
            if (v < range->first) range->first = v;
            if (v > range->second) range->second = v;
        }
    };
    for (const TrackSample& point : record.track) {
        take(point.vsFpm);
        if (point.vsPeakFpm) take(*point.vsPeakFpm);
    }
    return range;
}

}  // namespace jovra
