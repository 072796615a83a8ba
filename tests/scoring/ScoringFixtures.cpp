/*
 * Builds flight records from a few parameters, so that tests can state exact altitudes, speeds and
 * scores. point and event make the pieces, record wraps them with the matching times and summary,
 * and approachFlight computes a whole circuit backwards from its touchdown before passing it
 * through record. Whole-second times matter throughout, because track points are found by index or
 * by exact comparison.
 */
#include "ScoringFixtures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace jovra {

namespace fixture {

// Writes n with its high byte first, so ids compare as text in the order of their numbers. Only
// the low 16 bits are kept: n and n + 65536 give the same id.
Uuid id(int n) {
    Uuid u;
    u.bytes[14] = static_cast<std::uint8_t>(n >> 8);
    u.bytes[15] = static_cast<std::uint8_t>(n);
    return u;
}

WallDate date(long long secondsSince2026) { return WallDate{} + std::chrono::seconds(1767225600LL + secondsSince2026); }

// Height above ground is taken against a field at 500 ft, the default fieldFt of Approach.
// Longitude grows with time, so points at different times also differ in place.
TrackSample point(double t, double altFt, double vsFpm, std::optional<bool> onGround) {
    TrackSample s;
    s.simTimeSec = t;
    s.lat = 47.0;
    s.lon = 8.0 + t * 0.001;
    s.altFt = altFt;
    s.aglFt = altFt - 500;
    s.iasKt = 100;
    s.gsKt = 100;
    s.vsFpm = vsFpm;
    s.hdgMagDeg = 90;
    s.trackTrueDeg = 92;
    s.onGround = onGround;
    return s;
}

FlightEventSnapshot event(Kind kind, const TrackSample& sample, std::optional<double> gLoad) {
    FlightEventSnapshot e;
    e.kind = kind;
    e.simTimeSec = sample.simTimeSec;
    e.sample = sample;
    e.gLoad = gLoad;
    return e;
}

FlightRecord record(std::vector<TrackSample> track, std::vector<FlightEventSnapshot> events) {
    FlightRecord r;
    r.id = id(1);
    r.startedAt = date(0);
    r.track = std::move(track);
    r.events = std::move(events);
    // Read from r.track, since the parameter was moved from above.
    r.summary.trackSampleCount = static_cast<std::int64_t>(r.track.size());
    // An empty track has no front or back; its record keeps the default times and duration.
    if (!r.track.empty()) {
        r.simStartSec = r.track.front().simTimeSec;
        r.simEndSec = r.track.back().simTimeSec;
        r.summary.simDurationSec = r.track.back().simTimeSec - r.track.front().simTimeSec;
    }
    return r;
}

FlightRecord approachFlight(const Approach& a, int n) {
    const double climbFpm = 1500;
    const double sink = -a.finalVsFpm;
    const double descentEndT = a.touchdownT - a.floatSec;
    const double floorFt = a.fieldFt + (a.floatSec > 0 ? a.floatFt : 0);
    // With the defaults, 180 s at 600 fpm from a floor of 500 ft give a cruise at 2300 ft;
    // climbing those 1800 ft at 1500 fpm takes 72 s, so the flight is level from 72 to 120 s.
    const double cruiseFt = floorFt + (descentEndT - a.descentStartT) * sink / 60;
    const double topOfClimbT = a.takeoffT + (cruiseFt - a.fieldFt) / climbFpm * 60;
    // Without this check the climb would run into the descent and the altitude would jump between
    // them.
    if (topOfClimbT > a.descentStartT) throw std::invalid_argument("descent starts before the climb ends");

    std::vector<TrackSample> track;
    for (double t = a.takeoffT; t <= a.touchdownT + a.rolloutSec; t += 1) {
        // The wobble alters only the descent's readings, never its altitudes, so the two disagree
        // by just this much.
        const double wobble = std::fmod(t, 2) == 0 ? a.wobbleFpm : -a.wobbleFpm;
        if (t < topOfClimbT) {
            track.push_back(point(t, a.fieldFt + (t - a.takeoffT) * climbFpm / 60, climbFpm));
        } else if (t < a.descentStartT) {
            track.push_back(point(t, cruiseFt, 0));
        } else if (t < descentEndT) {
            track.push_back(point(t, floorFt + (descentEndT - t) * sink / 60, a.finalVsFpm + wobble));
        } else if (t < a.touchdownT) {
            // Reached only with a float; otherwise the descent ends at the touchdown itself.
            track.push_back(point(t, floorFt, 0));
        } else if (t == a.touchdownT) {
            // The exact comparison holds because t goes up in whole seconds from takeoffT; a
            // touchdown between two steps would never match.
            track.push_back(point(t, a.fieldFt, a.touchdownVsFpm, true));
        } else {
            track.push_back(point(t, a.fieldFt, 0, true));
        }
    }
    if (a.intervalPeaks) {
        for (auto& s : track) {
            s.vsPeakFpm = s.vsFpm;
            s.vsPeakSimTimeSec = s.simTimeSec - 0.5;
        }
    }

    // One point per second makes the seconds since takeoff the index. The events copy their
    // samples here, before the track is moved into the record.
    const TrackSample& touchdownPoint = track[static_cast<std::size_t>(a.touchdownT - a.takeoffT)];
    std::vector<FlightEventSnapshot> events{event(Kind::takeoff, track.front(), 1.0)};
    FlightEventSnapshot touchdown = event(Kind::touchdown, touchdownPoint, a.touchdownG);
    if (a.intervalPeaks) {
        touchdown.sample.vsPeakFpm = a.touchdownVsFpm;
        touchdown.sample.vsPeakSimTimeSec = a.touchdownT - 0.25;
    }
    touchdown.peakGLoad = a.peakG;
    events.push_back(touchdown);
    // The settled sample is made on its own and need not be a point of the track.
    if (a.settleAfterSec) {
        TrackSample settled = point(a.touchdownT + *a.settleAfterSec, a.fieldFt, 0, true);
        events.push_back(event(Kind::landingSettled, settled, 1.0));
    }

    FlightRecord r = record(std::move(track), std::move(events));
    // Replaces the fixed id and start set by record, so several flights can share one timeline in
    // the order of n.
    r.id = id(n);
    r.startedAt = date(n * 3600LL);
    r.aircraftICAO = "C172";
    r.departureIdent = "LSZH";
    r.arrivalIdent = "LSZB";
    r.summary.peakLandingG = a.peakG;
    r.summary.touchdownVsFpm = a.touchdownVsFpm;
    r.summary.maxAltFt = cruiseFt;
    r.summary.maxVsFpm = climbFpm;
    r.summary.minVsFpm = std::min(a.finalVsFpm, a.touchdownVsFpm);
    r.summary.airborneSec = a.touchdownT - a.takeoffT;
    return r;
}

// Throws when no point has exactly this time, so a mistyped time fails the test instead of picking
// a neighbour.
std::size_t at(const FlightRecord& r, double t) {
    for (std::size_t i = 0; i < r.track.size(); ++i)
        if (r.track[i].simTimeSec == t) return i;
    throw std::out_of_range("no track point at that time");
}

}  // namespace fixture

}  // namespace jovra
