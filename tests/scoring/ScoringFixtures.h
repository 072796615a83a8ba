#pragma once

// Small hand-built flights for the scoring tests. Times are whole or sixteenth
// seconds and altitudes whole feet, so every derived figure is exact.

#include <optional>
#include <vector>

#include "flight/FlightRecord.h"

namespace jovra {

namespace fixture {

using Kind = FlightEventSnapshot::Kind;

Uuid id(int n);
WallDate date(long long secondsSince2026);

TrackSample point(double t, double altFt, double vsFpm, std::optional<bool> onGround = false);
FlightEventSnapshot event(Kind kind, const TrackSample& sample, std::optional<double> gLoad = std::nullopt);

// A record holding just this track and these events.
FlightRecord record(std::vector<TrackSample> track, std::vector<FlightEventSnapshot> events = {});

// One circuit at 1 Hz: takeoff, climb at +1500 fpm, level, a steady descent from
// descentStartT down to the field at touchdownT, then a roll-out on the ground. Every
// V/S reading is within the wobble of what the altitudes give, except the touchdown's.
struct Approach {
    double takeoffT = 0;
    double descentStartT = 120;
    double touchdownT = 300;
    double fieldFt = 500;
    double finalVsFpm = -600;
    double wobbleFpm = 0;  // readings alternate: odd seconds finalVs − wobble, even seconds + wobble
    double floatSec = 0;   // level this long at floatFt above the field before touchdown
    double floatFt = 10;
    double touchdownVsFpm = -540;
    std::optional<double> touchdownG = 1.3;
    std::optional<double> peakG = 1.9;
    std::optional<double> settleAfterSec = 3;  // landing settled this long after touchdown
    double rolloutSec = 10;
    bool intervalPeaks = false;  // give every point and the touchdown an interval peak
};

FlightRecord approachFlight(const Approach& a, int n = 1);

// Index of the track point at time t (the fixtures' tracks hold whole seconds).
std::size_t at(const FlightRecord& r, double t);

}  // namespace fixture

}  // namespace jovra
