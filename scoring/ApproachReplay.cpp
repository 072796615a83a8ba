/*
 * Cuts a flight's track down to the stretch to replay and answers questions about any moment in
 * it. make cleans and orders the samples, chooses the window around the touchdown or at the end of
 * the recording, and derives its bounds, runs and gaps. The lookups then work on that finished
 * window and rely on its times strictly rising. ReplayClock is separate: it works out a position
 * from an anchor pair and the time its caller passes in.
 */
#include "scoring/ApproachReplay.h"

#include <algorithm>
#include <cmath>

namespace jovra {
namespace {

using Kind = FlightEventSnapshot::Kind;

constexpr double kBeforeTouchdownSec = 60;
constexpr double kAfterTouchdownSec = 45;
constexpr double kRolloutMinSec = 10;
constexpr double kTaxiSpeedKt = 40;
constexpr double kBreakSec = 3;
// Serves two rules: how late a window may start, and how long a sample is still shown inside a
// gap.
constexpr double kLateToleranceSec = 1.5;
constexpr double kStepEpsilon = 1e-9;

// A NaN time would break the ordering that the sort needs. Ground contact and course are not
// checked here, so their readers test them.
bool usable(const TrackSample& s) {
    return std::isfinite(s.simTimeSec) && std::isfinite(s.lat) && std::isfinite(s.lon) && std::isfinite(s.altFt) &&
           std::isfinite(s.iasKt) && std::abs(s.lat) <= 90 && std::abs(s.lon) <= 180;
}

std::vector<std::vector<TrackSample>> splitRuns(const std::vector<TrackSample>& samples) {
    std::vector<std::vector<TrackSample>> runs;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Times 0, 1, 2, 6, 7 give the runs {0, 1, 2} and {6, 7}; a step of exactly 3 s does not
        // break. The test for the first sample ensures that back() has a run to add to.
        if (i == 0 || samples[i].simTimeSec - samples[i - 1].simTimeSec > kBreakSec) runs.emplace_back();
        runs.back().push_back(samples[i]);
    }
    return runs;
}

// One turn is enough here: the start lies within 180 degrees and the added part is at most half a
// turn.
double wrapLongitude(double lon) {
    if (lon > 180) return lon - 360;
    if (lon < -180) return lon + 360;
    return lon;
}

}  // namespace

std::optional<ApproachReplay> ApproachReplay::make(const FlightRecord& record, std::optional<double> T) {
    std::optional<TrackSample> eventSample;
    if (T) {
        // Searches from the back, so the last listed of several matching events is used. The match
        // is exact, so T must be the event's own time and not a rounded one.
        for (auto it = record.events.rbegin(); it != record.events.rend(); ++it) {
            if (it->kind == Kind::touchdown && it->simTimeSec == *T) {
                eventSample = it->sample;
                break;
            }
        }
    }

    std::vector<TrackSample> prepared;
    for (const auto& s : record.track)
        if (usable(s)) prepared.push_back(s);
    // Gives the window a sample at the touchdown even if the track has none then. It has to be
    // added last, because the stable sort keeps it behind a track sample of the same time.
    if (eventSample && usable(*eventSample)) prepared.push_back(*eventSample);
    std::stable_sort(prepared.begin(), prepared.end(),
                     [](const TrackSample& a, const TrackSample& b) { return a.simTimeSec < b.simTimeSec; });
    // The first of equal times stays, so a track sample wins over the event's copy.
    prepared.erase(std::unique(prepared.begin(), prepared.end(),
                               [](const TrackSample& a, const TrackSample& b) { return a.simTimeSec == b.simTimeSec; }),
                   prepared.end());
    if (prepared.size() < 2) return std::nullopt;
    const double first = prepared.front().simTimeSec;
    const double last = prepared.back().simTimeSec;

    auto firstAtOrAfter = [&](double t) {
        for (const auto& s : prepared)
            if (s.simTimeSec >= t) return s.simTimeSec;
        return last;
    };

    // The touchdown may lie up to one unbroken step past the track. With the last sample at 600, a
    // T of 603 still counts, while 604 makes the window fall back to the end of the recording.
    const bool onTouchdown = T && std::isfinite(*T) && *T >= first && *T <= last + kBreakSec;
    double windowStart = 0;
    double windowEnd = last;
    if (onTouchdown) {
        windowStart = firstAtOrAfter(*T - kBeforeTouchdownSec);
        double limit = std::min(*T + kAfterTouchdownSec, last);
        // A later takeoff cuts the window short, so a touch-and-go does not run on into the next
        // flight.
        for (const auto& e : record.events) {
            if (e.kind == Kind::takeoff && e.simTimeSec > *T) {
                limit = std::min(limit, e.simTimeSec);
                break;
            }
        }
        // The replay ends once the aircraft has slowed to taxi speed on the ground.
        std::optional<double> end;
        // For T = 600 on a long track, the search runs from 610 to 645 and stops at the first
        // ground sample at 40 kt or less.
        for (const auto& s : prepared) {
            if (s.simTimeSec <= limit && s.simTimeSec >= *T + kRolloutMinSec && s.onGround == true &&
                s.iasKt <= kTaxiSpeedKt) {
                end = s.simTimeSec;
                break;
            }
        }
        if (!end) {
            // Without such a sample, the last one within the limit ends the window.
            for (const auto& s : prepared)
                if (s.simTimeSec <= limit) end = s.simTimeSec;
        }
        windowEnd = end.value_or(last);
    } else {
        windowStart = firstAtOrAfter(last - kBeforeTouchdownSec);
    }

    ApproachReplay r;
    for (const auto& s : prepared)
        if (s.simTimeSec >= windowStart && s.simTimeSec <= windowEnd) r.samples.push_back(s);
    if (r.samples.size() < 2) return std::nullopt;
    r.startT = r.samples.front().simTimeSec;
    r.endT = r.samples.back().simTimeSec;

    if (onTouchdown) {
        r.anchor = Anchor::touchdown;
        r.touchdownT = T;
        if (eventSample) {
            r.touchdownFix = eventSample;
        } else {
            // Without a matching event, the last sample at or before the touchdown stands in for
            // it.
            for (const auto& s : prepared)
                if (s.simTimeSec <= *T) r.touchdownFix = s;
        }
        // With T = 600 the window should open at 540; a start at 541 is on time, one at 542 is
        // late.
        r.startsLate = r.startT > *T - kBeforeTouchdownSec + kLateToleranceSec;
    } else {
        r.anchor = Anchor::endOfRecording;
        r.touchdownOutsideTrack = T && std::isfinite(*T);
    }
    r.reachesRecordingEnd = last <= r.endT;
    r.runs = splitRuns(r.samples);
    // Built from the whole cleaned track, not just the window.
    r.flightRuns = splitRuns(prepared);
    for (std::size_t i = 1; i < r.samples.size(); ++i) {
        const double a = r.samples[i - 1].simTimeSec;
        const double b = r.samples[i].simTimeSec;
        if (b - a > kBreakSec) r.gaps.push_back({a, b});
    }
    return r;
}

std::size_t ApproachReplay::index(double t) const {
    if (samples.size() < 2) return 0;
    std::size_t low = 0;
    std::size_t high = samples.size() - 1;
    while (low < high) {
        // Rounding up matters: with low 3 and high 4, rounding down would pick 3 again and never
        // end. A time before the first sample gives 0.
        const std::size_t mid = (low + high + 1) / 2;
        if (t >= samples[mid].simTimeSec)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

ApproachReplay::State ApproachReplay::state(double t) const {
    State st;
    st.time = std::isfinite(t) ? std::min(std::max(t, startT), endT) : startT;
    st.index = index(st.time);
    if (st.index >= samples.size()) return st;
    const TrackSample& s = samples[st.index];
    // With samples at 10 and 20, the one at 10 is still given at 11.5 but not at 11.6.
    const bool inGap = st.index + 1 < samples.size() && samples[st.index + 1].simTimeSec - s.simTimeSec > kBreakSec &&
                       st.time - s.simTimeSec > kLateToleranceSec;
    if (!inGap) st.sample = s;
    return st;
}

std::optional<ApproachReplay::Position> ApproachReplay::position(double t, bool interpolated) const {
    const State st = state(t);
    if (!st.sample) return std::nullopt;
    const TrackSample& s = *st.sample;
    Position p{s.lat, s.lon, std::nullopt};
    if (s.trackTrueDeg && std::isfinite(*s.trackTrueDeg)) p.courseDeg = s.trackTrueDeg;
    if (!interpolated || st.index + 1 >= samples.size()) return p;
    const TrackSample& next = samples[st.index + 1];
    const double dt = next.simTimeSec - s.simTimeSec;
    // Across a longer break the position holds at the sample instead of sliding along a path that
    // was not recorded.
    if (!(dt > 0 && dt <= kBreakSec)) return p;
    const double f = std::min(std::max((st.time - s.simTimeSec) / dt, 0.0), 1.0);
    p.lat = s.lat + (next.lat - s.lat) * f;
    // The short way round, also across the antimeridian.
    double d = next.lon - s.lon;
    // From 179.9 to -179.9, d is -359.8 and becomes 0.2; three quarters of the way gives 180.05,
    // wrapped to -179.95.
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    p.lon = wrapLongitude(s.lon + d * f);
    return p;
}

double ApproachReplay::step(double from, bool forward) const {
    const double t = std::isfinite(from) ? std::min(std::max(from, startT), endT) : startT;
    if (forward) {
        // The small margin makes a step from a sample's own time move on to its neighbour despite
        // rounding.
        for (const auto& s : samples)
            if (s.simTimeSec > t + kStepEpsilon) return s.simTimeSec;
        return endT;
    }
    for (auto it = samples.rbegin(); it != samples.rend(); ++it)
        if (it->simTimeSec < t - kStepEpsilon) return it->simTimeSec;
    return startT;
}

ApproachReplay::Region ApproachReplay::region(const std::vector<TrackSample>& samples, double padding,
                                              double minimumSpan) {
    if (samples.empty()) return {0, 0, 1, 1};
    double minLat = samples.front().lat, maxLat = minLat;
    double minLon = samples.front().lon, maxLon = minLon;
    for (const auto& s : samples) {
        minLat = std::min(minLat, s.lat);
        maxLat = std::max(maxLat, s.lat);
        minLon = std::min(minLon, s.lon);
        maxLon = std::max(maxLon, s.lon);
    }
    // Longitudes 179 and -179 seem 358 apart; measured again as 179 and 181 they span 2 around a
    // centre of 180.
    if (maxLon - minLon > 180) {
        // Across the antimeridian: measure on 0..360 instead.
        bool firstLon = true;
        for (const auto& s : samples) {
            const double lon = s.lon < 0 ? s.lon + 360 : s.lon;
            if (firstLon || lon < minLon) minLon = lon;
            if (firstLon || lon > maxLon) maxLon = lon;
            firstLon = false;
        }
    }
    Region r;
    r.centerLat = (minLat + maxLat) / 2;
    r.centerLon = (minLon + maxLon) / 2;
    if (r.centerLon > 180) r.centerLon -= 360;
    // Padding is a factor, so a single point would span 0 without the minimum.
    r.latSpan = std::min(std::max((maxLat - minLat) * padding, minimumSpan), 170.0);
    r.lonSpan = std::min(std::max((maxLon - minLon) * padding, minimumSpan), 350.0);
    return r;
}

void ReplayClock::play(double now) {
    // Folds the time played so far into the position before the anchor moves, so playing again
    // causes no jump. From position 550 at clock 10, a call at 14 gives 554. A clock that ran
    // backwards adds nothing.
    if (isPlaying && std::isfinite(now)) {
        const double elapsed = now - anchorNow;
        position = std::min(elapsed >= 0 ? anchorPosition + elapsed : anchorPosition, range.upper);
    }
    if (position >= range.upper) position = range.lower;
    anchorPosition = position;
    anchorNow = now;
    isPlaying = true;
}

}  // namespace jovra
