#pragma once

// Test-only generator of flights as the flight feed delivers them: one FlightSample
// every 1/16 s of sim time, so every sim time is exact in binary, and every value
// exact in single precision (positions move in steps of 2^-18 degrees, speeds in
// steps of 1/256 kt, altitudes change by vsFpm/960 ft per sample, which is exact for
// vertical speeds in multiples of 60 fpm). Expected figures can therefore be worked
// out by hand and compared with ==.
//
// Reuse from another test folder: include "tests/flight/FlightScript.h" and compile
// tests/flight/FlightScript.cpp into the test program (it needs jovra_core only).
//
//   FlightScript script;                      // parked at LOWI, sim time 1000 s
//   script.departure().fly(60, 0).approach().landing(-180, 1.25).stop();
//   auto flights = recordFlights(script.samples());   // what the recorder stores
//
// Segments append samples starting at the current sim time and leave the clock one
// step after their last sample; `aircraft` may be changed between segments.

#include <optional>
#include <string>
#include <vector>

#include "flight/FlightRecord.h"
#include "link/FlightSample.h"

namespace jovra {

class FlightScript {
public:
    static constexpr double kStepSec = 1.0 / 16;

    // What the next sample reports.
    struct Aircraft {
        double simTimeSec = 1000;
        double latDeg = 47.25;
        double lonDeg = 11.25;
        double fieldElevationFt = 1906;
        double altFt = 1906;
        double iasKt = 0;
        double gsKt = 0;
        double vsFpm = 0;
        double hdgMagDeg = 260;
        bool reportsAgl = true;  // aglFt = altFt - fieldElevationFt, or absent
        std::optional<double> gLoad = 1.0;
        std::optional<std::string> nearestAirportIdent = "LOWI";
        std::optional<AircraftIdentity> identity = AircraftIdentity{"D-EJVR", "C172"};
    };
    Aircraft aircraft;

    explicit FlightScript(double simStartSec = 1000);

    // On the ground at field elevation, speed going linearly from `fromKt` to `toKt`.
    FlightScript& ground(double seconds, double fromKt, double toKt);
    FlightScript& ground(double seconds, double kt) { return ground(seconds, kt, kt); }
    // Airborne at the current speed, climbing (or descending) at `vsFpm`.
    FlightScript& fly(double seconds, double vsFpm);
    // One sample at the first ground contact, at field elevation.
    FlightScript& touchdown(double vsFpm, double gLoad);
    // The simulator paused: the sim clock stands still while samples keep coming.
    FlightScript& paused(double seconds);
    // Sim time passes without any sample reaching the recorder.
    FlightScript& gap(double seconds);
    // The simulator replays: samples with the replay flag, on the ground, clock running.
    FlightScript& replay(double seconds);
    // Samples without the on-ground flag (the plug-in could not read it).
    FlightScript& withoutOnGround(double seconds);
    // The simulator's clock jumps (back, for a restarted flight, or ahead).
    FlightScript& clockTo(double simTimeSec);

    // Building blocks of whole flights.
    // 20 s taxi at 12 kt, 20 s take-off roll to 65 kt, 120 s climb at +600 fpm and 80 kt (1200 ft).
    FlightScript& departure();
    // Descent at 75 kt and `vsFpm` (negative) from the current height to the field.
    FlightScript& approach(double vsFpm = -600);
    // Touchdown at `vsFpm` and `gLoad`, then 5 s of roll-out slowing from 55 to 40 kt.
    FlightScript& landing(double vsFpm, double gLoad);
    // Slows to a standstill in 20 s and stands 61 s: the flight completes.
    FlightScript& stop();

    // Whole flights from the parking position to completion.
    static FlightScript cleanLanding();  // touchdown at -180 fpm and 1.25 G
    static FlightScript bounce();        // -420 fpm at 1.6 G, 2 s in the air, re-contact at 1.8 G
    static FlightScript touchAndGo();    // touch-and-go after 5 s on the runway, then a full-stop landing

    const std::vector<FlightSample>& samples() const { return samples_; }
    double simTime() const { return aircraft.simTimeSec; }

private:
    void emit(std::optional<bool> onGround, std::optional<SimulatorRun> run);
    void advance();

    std::vector<FlightSample> samples_;
};

// Runs the samples through a FlightRecorder whose store lives in a temporary folder
// (removed afterwards) and returns every flight it stored, in the order stored. Dates
// start at 2026-03-14T09:00:00Z and advance one minute per flight; ids are
// 00000000-0000-4000-8000-00000000000N for the Nth flight.
std::vector<FlightRecord> recordFlights(const std::vector<FlightSample>& samples);

}  // namespace jovra
