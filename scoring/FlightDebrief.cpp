/*
 * Derives the fact sheet of one flight from its stored record. FlightDebrief::make copies identity
 * and timing, passes summary figures through a finiteness check, and asks the helpers for what the
 * events and the track hold. The takeoff must be found before the initial climb, because its time
 * opens the climb window. Events, climb, distance and averages are read from the record as stored;
 * the cleaned copy supplies only the ignored readings and the vertical speed extremes. The helpers
 * share no state, so each result depends only on its arguments.
 */
#include "scoring/FlightDebrief.h"

#include <cmath>
#include <limits>

#include "link/Geo.h"

namespace jovra {

namespace {

using Kind = FlightEventSnapshot::Kind;

// The touch-and-go limit is exclusive, so a touchdown exactly 10 s later does not count; the climb
// window and the segment limit include their ends.
constexpr double kTouchAndGoSec = 10;
constexpr double kClimbFromSec = 5;
constexpr double kClimbToSec = 15;
constexpr double kSegmentMaxSec = 3;
constexpr double kTrackEarthRadiusMetres = 6371008.714;

// Turns NaN and infinity into an absent value. A NaN kept in a field would also make a debrief
// unequal to its own copy.
std::optional<double> ifFinite(const std::optional<double>& v) {
    if (v && std::isfinite(*v)) return v;
    return std::nullopt;
}

// Saturates at the largest int, since narrowing a bigger size could give a negative count.
int countOf(std::size_t n) {
    return n > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                         : static_cast<int>(n);
}

// The time must be finite too, because distance segments are accepted by their time step.
bool isFix(const TrackSample& s) {
    return std::isfinite(s.simTimeSec) && std::isfinite(s.lat) && std::isfinite(s.lon) && std::abs(s.lat) <= 90 &&
           std::abs(s.lon) <= 180;
}

}  // namespace

// Time and g load come from the event itself, the rest from its sample. Nothing is filtered here,
// so users of a moment must check for finite values themselves.
FlightMoment FlightMoment::of(const FlightEventSnapshot& event) {
    return {event.simTimeSec,   event.sample.iasKt, event.sample.gsKt, event.sample.vsFpm,
            event.sample.altFt, event.sample.aglFt, event.gLoad};
}

// With takeoffs at 100 and 400 s and a touchdown at 106 s, the first is passed over and the one at
// 400 s is returned.
std::optional<FlightEventSnapshot> FlightDebrief::takeoffMoment(const std::vector<FlightEventSnapshot>& events) {
    const FlightEventSnapshot* first = nullptr;
    for (const auto& takeoff : events) {
        if (takeoff.kind != Kind::takeoff) continue;
        if (!first) first = &takeoff;
        const double a = takeoff.simTimeSec;
        bool touchedSoon = false;
        for (const auto& e : events) {
            if (e.kind == Kind::touchdown && a < e.simTimeSec && e.simTimeSec - a < kTouchAndGoSec) {
                touchedSoon = true;
                break;
            }
        }
        if (!touchedSoon) return takeoff;
    }
    // Reached when each takeoff had a touchdown soon after it, or when there was none at all.
    if (first) return *first;
    return std::nullopt;
}

std::optional<FlightMoment> FlightDebrief::touchdownMoment(const std::vector<FlightEventSnapshot>& events) {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == Kind::touchdown) return FlightMoment::of(*it);
    return std::nullopt;
}

// Returns a single reading, not an average: the first usable one in the window. For a takeoff at
// 100 s and a touchdown at 112 s, samples from 105 s up to but not including 112 s qualify.
std::optional<double> FlightDebrief::initialClimbAfter(const std::vector<TrackSample>& track,
                                                       const std::vector<FlightEventSnapshot>& events, double after) {
    // The search stops at the first later touchdown in list order, which is the earliest one only
    // while events are kept in time order.
    std::optional<double> limit;
    for (const auto& e : events) {
        if (e.kind == Kind::touchdown && e.simTimeSec > after) {
            limit = e.simTimeSec;
            break;
        }
    }
    for (const auto& s : track) {
        const double t = s.simTimeSec;
        // Written as a negated range so that a NaN time fails it and the sample is skipped.
        if (!(after + kClimbFromSec <= t && t <= after + kClimbToSec)) continue;
        if (s.onGround == true) continue;
        if (!std::isfinite(s.vsFpm)) continue;
        if (limit && !(t < *limit)) continue;
        return s.vsFpm;
    }
    return std::nullopt;
}

// One pass gathers two independent results: speed averages over airborne samples, and distance
// over pairs of neighbouring fixes. A sample without a position can still count towards the
// averages.
FlightDebrief::TrackStats FlightDebrief::trackStats(const std::vector<TrackSample>& track) {
    TrackStats stats;
    double iasSum = 0;
    double gsSum = 0;
    std::size_t airborne = 0;
    double metres = 0;
    std::size_t segments = 0;
    const TrackSample* previous = nullptr;

    for (const auto& s : track) {
        if (s.onGround == false) {
            ++airborne;
            if (std::isfinite(s.iasKt)) iasSum += s.iasKt;
            if (std::isfinite(s.gsKt)) gsSum += s.gsKt;
        }
        if (!isFix(s)) {
            // A run of samples without a position breaks the track once.
            if (previous) ++stats.skippedSegmentCount;
            // Clearing this keeps the next fix from being joined across the hole, and keeps
            // further bad samples from being counted again.
            previous = nullptr;
            continue;
        }
        if (previous) {
            const double dt = s.simTimeSec - previous->simTimeSec;
            // A step backwards or longer than 3 s gets NaN, so it falls into the skipped branch
            // below. Fixes at 10, 12 and 17 s give one measured segment and one skipped.
            const double d = dt >= 0 && dt <= kSegmentMaxSec ? geo::haversineMetres(previous->lat, previous->lon, s.lat,
                                                                                    s.lon, kTrackEarthRadiusMetres)
                                                             : std::numeric_limits<double>::quiet_NaN();
            if (std::isfinite(d)) {
                metres += d;
                ++segments;
            } else {
                ++stats.skippedSegmentCount;
            }
        }
        previous = &s;
    }

    if (airborne > 0) {
        const double n = static_cast<double>(airborne);
        stats.averageIasKt = ifFinite(iasSum / n);
        stats.averageGsKt = ifFinite(gsSum / n);
    }
    // Without a measured segment the distance stays absent, which differs from a measured zero.
    // For example, 3704 m becomes 2 NM.
    if (segments > 0) stats.distanceNm = ifFinite(metres / 1852.0);
    return stats;
}

FlightDebrief FlightDebrief::make(const FlightRecord& record) {
    FlightDebrief d;
    const FlightSummary& summary = record.summary;
    d.aircraftTail = record.aircraftTail;
    d.aircraftICAO = record.aircraftICAO;
    d.departureIdent = record.departureIdent;
    d.arrivalIdent = record.arrivalIdent;
    d.startedAt = record.startedAt;
    d.endedAt = record.endedAt;
    d.interrupted = record.interrupted;
    d.hadTelemetryGap = summary.hadTelemetryGap;
    d.trackSampleCount = countOf(record.track.size());
    // This field is not optional, so an unusable duration becomes 0 instead of absent.
    d.simDurationSec = std::isfinite(summary.simDurationSec) ? summary.simDurationSec : 0;
    d.airborneSec = ifFinite(summary.airborneSec);
    d.maxAltFt = ifFinite(summary.maxAltFt);
    d.maxVsFpm = ifFinite(summary.maxVsFpm);
    d.minVsFpm = ifFinite(summary.minVsFpm);

    // The summary's extremes include any spike the sanity check set aside; take them
    // from the cleaned track instead when something was set aside.
    SanitisedRecord clean = sanitised(record);
    // Only the list is moved out; clean.record stays intact for the range computed below.
    d.ignoredReadings = std::move(clean.ignored);
    if (!d.ignoredReadings.empty()) {
        // If the cleaned track yields no range, the summary's extremes stay in place.
        if (auto range = verticalSpeedRange(clean.record)) {
            d.minVsFpm = range->first;
            d.maxVsFpm = range->second;
        }
    }

    d.simPauseCount = record.simPauses ? countOf(record.simPauses->size()) : 0;
    d.maxIasKt = ifFinite(summary.maxIasKt);
    if (auto takeoff = takeoffMoment(record.events)) {
        d.takeoff = FlightMoment::of(*takeoff);
        // Stays absent without a takeoff, as there is no time to measure from.
        d.initialClimbVsFpm = initialClimbAfter(record.track, record.events, takeoff->simTimeSec);
    }
    d.touchdown = touchdownMoment(record.events);
    d.peakLandingG = ifFinite(summary.peakLandingG);

    TrackStats stats = trackStats(record.track);
    d.distanceNm = stats.distanceNm;
    d.skippedSegmentCount = stats.skippedSegmentCount;
    d.averageGsKt = stats.averageGsKt;
    d.averageIasKt = stats.averageIasKt;
    return d;
}

}  // namespace jovra
