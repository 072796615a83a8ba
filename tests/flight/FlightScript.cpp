/*
 * Builds made-up flights as lists of samples and runs such lists through a real recorder. One
 * mutable aircraft state is shared by the segment methods: each sets speeds, height or vertical
 * speed, appends a copy of the state as a sample, then moves position and clock on. A segment
 * therefore starts from whatever the one before it left, and the order of the chained calls shapes
 * the flight. The whole flights at the end are such chains, and the recording function feeds
 * finished samples to a recorder on a temporary folder.
 */
#include "tests/flight/FlightScript.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "flight/FlightRecorder.h"
#include "tests/flight/TempDir.h"

namespace jovra {

namespace {

constexpr double kPositionQuantum = 1.0 / 262144;  // 2^-18 degrees: exact in float below 64 degrees
constexpr double kSpeedQuantum = 1.0 / 256;

double quantized(double value, double quantum) { return std::round(value / quantum) * quantum; }

int stepsFor(double seconds) { return static_cast<int>(std::lround(seconds / FlightScript::kStepSec)); }

}  // namespace

FlightScript::FlightScript(double simStartSec) { aircraft.simTimeSec = simStartSec; }

void FlightScript::emit(std::optional<bool> onGround, std::optional<SimulatorRun> run) {
    const Aircraft& a = aircraft;
    FlightSample s;
    s.telemetry.iasKt = static_cast<float>(a.iasKt);
    s.telemetry.altFt = static_cast<float>(a.altFt);
    s.telemetry.vsFpm = static_cast<float>(a.vsFpm);
    s.telemetry.hdgMagDeg = static_cast<float>(a.hdgMagDeg);
    s.telemetry.tasKt = static_cast<float>(a.iasKt);
    s.telemetry.gsKt = static_cast<float>(a.gsKt);
    s.telemetry.latDeg = static_cast<float>(a.latDeg);
    s.telemetry.lonDeg = static_cast<float>(a.lonDeg);
    s.telemetry.trackTrueDeg = static_cast<float>(a.hdgMagDeg);
    s.state.onGround = onGround;
    if (a.reportsAgl) s.state.aglFt = a.altFt - a.fieldElevationFt;
    s.state.gLoad = a.gLoad;
    // Multiples of 1/16 s survive this cast unchanged below 2^20 s.
    s.state.simTimeSec = static_cast<float>(a.simTimeSec);  // the datagram carries single precision
    s.state.run = run;
    s.nearestAirportIdent = a.nearestAirportIdent;
    s.identity = a.identity;
    samples_.push_back(std::move(s));
}

void FlightScript::advance() {
    Aircraft& a = aircraft;
    const double nm = a.gsKt * kStepSec / 3600.0;
    const double heading = a.hdgMagDeg * std::numbers::pi / 180.0;
    const double northDeg = nm * std::cos(heading) / 60.0;
    const double eastDeg = nm * std::sin(heading) / 60.0 / std::cos(a.latDeg * std::numbers::pi / 180.0);
    // The rounding remainder is not carried over: at 12 kt on heading 260 the northward move is
    // about 0.16 of a quantum, so latitude stands still while longitude moves one quantum per
    // sample.
    a.latDeg = quantized(a.latDeg + northDeg, kPositionQuantum);
    a.lonDeg = quantized(a.lonDeg + eastDeg, kPositionQuantum);
    a.simTimeSec += kStepSec;
}

FlightScript& FlightScript::ground(double seconds, double fromKt, double toKt) {
    const int n = stepsFor(seconds);
    aircraft.altFt = aircraft.fieldElevationFt;
    aircraft.vsFpm = 0;
    for (int i = 0; i < n; ++i) {
        // Using i + 1 makes the last sample exactly `toKt`; `fromKt` itself is not emitted when
        // the two differ. From 12 to 65 kt over 320 samples, the first is already about 12.16 kt.
        aircraft.gsKt = quantized(fromKt + (toKt - fromKt) * (i + 1) / n, kSpeedQuantum);
        aircraft.iasKt = aircraft.gsKt;
        emit(true, SimulatorRun{});
        advance();
    }
    return *this;
}

FlightScript& FlightScript::fly(double seconds, double vsFpm) {
    aircraft.vsFpm = vsFpm;
    for (int i = 0, n = stepsFor(seconds); i < n; ++i) {
        // 960 is 60 s times 16 samples, so 600 fpm adds 0.625 ft per sample. The height changes
        // before the sample is emitted, so the first one is already off the field in a climb.
        aircraft.altFt = static_cast<float>(aircraft.altFt + vsFpm / 960.0);
        emit(false, SimulatorRun{});
        advance();
    }
    return *this;
}

FlightScript& FlightScript::touchdown(double vsFpm, double gLoad) {
    aircraft.altFt = aircraft.fieldElevationFt;
    aircraft.vsFpm = vsFpm;
    aircraft.gLoad = gLoad;
    emit(true, SimulatorRun{});
    advance();
    // Back to level flight values, so that the impact shows in one sample only.
    aircraft.vsFpm = 0;
    aircraft.gLoad = 1.0;
    return *this;
}

FlightScript& FlightScript::paused(double seconds) {
    for (int i = 0, n = stepsFor(seconds); i < n; ++i)
        emit(aircraft.altFt <= aircraft.fieldElevationFt, SimulatorRun{true, false});
    // The paused samples all carried the same time; this step keeps the next segment from
    // repeating it.
    aircraft.simTimeSec += kStepSec;
    return *this;
}

FlightScript& FlightScript::gap(double seconds) {
    aircraft.simTimeSec += seconds;
    return *this;
}

FlightScript& FlightScript::replay(double seconds) {
    for (int i = 0, n = stepsFor(seconds); i < n; ++i) {
        emit(true, SimulatorRun{false, true});
        // Only the clock moves here, so position stays where it was before the replay.
        aircraft.simTimeSec += kStepSec;
    }
    return *this;
}

FlightScript& FlightScript::withoutOnGround(double seconds) {
    for (int i = 0, n = stepsFor(seconds); i < n; ++i) {
        emit(std::nullopt, SimulatorRun{});
        advance();
    }
    return *this;
}

FlightScript& FlightScript::clockTo(double simTimeSec) {
    aircraft.simTimeSec = simTimeSec;
    return *this;
}

FlightScript& FlightScript::departure() {
    ground(20, 12).ground(20, 12, 65);
    aircraft.iasKt = aircraft.gsKt = 80;
    return fly(120, 600);
}

FlightScript& FlightScript::approach(double vsFpm) {
    aircraft.iasKt = aircraft.gsKt = 75;
    // Stop one step above the field; the touchdown sample puts the wheels on it.
    const double perStep = -vsFpm / 960.0;
    // From 1200 ft at -600 fpm this gives 1920 - 1 = 1919 steps, ending 0.625 ft up. `vsFpm` must
    // be below zero, since the height is divided by the descent per step.
    const long steps = std::lround((aircraft.altFt - aircraft.fieldElevationFt) / perStep) - 1;
    return fly(static_cast<double>(steps) * kStepSec, vsFpm);
}

FlightScript& FlightScript::landing(double vsFpm, double gLoad) {
    aircraft.iasKt = aircraft.gsKt = 55;
    return touchdown(vsFpm, gLoad).ground(5, 55, 40);
}

FlightScript& FlightScript::stop() { return ground(20, aircraft.gsKt, 0).ground(61, 0); }

FlightScript FlightScript::cleanLanding() {
    FlightScript script;
    script.departure().fly(60, 0).approach().landing(-180, 1.25).stop();
    return script;
}

FlightScript FlightScript::bounce() {
    FlightScript script;
    script.departure().fly(60, 0).approach();
    script.aircraft.iasKt = script.aircraft.gsKt = 60;
    // The hop climbs 32 samples of 0.125 ft, 4 ft in all, and the second touchdown puts the height
    // straight back to the field.
    script.touchdown(-420, 1.6).ground(1, 58).fly(2, 120).touchdown(-120, 1.8).ground(5, 50, 40).stop();
    return script;
}

FlightScript FlightScript::touchAndGo() {
    FlightScript script;
    script.departure().fly(60, 0).approach();
    script.aircraft.iasKt = script.aircraft.gsKt = 60;
    script.touchdown(-200, 1.3).ground(5, 60);
    script.aircraft.iasKt = script.aircraft.gsKt = 65;
    script.fly(120, 600).fly(60, 0).approach().landing(-150, 1.2).stop();
    return script;
}

std::vector<FlightRecord> recordFlights(const std::vector<FlightSample>& samples) {
    // Declared before the recorder, so the folder outlives it.
    TempDir temp;
    const std::filesystem::path support = temp.path() / "JOVRA Desktop";
    std::filesystem::create_directories(support);
    int dates = 0;
    int ids = 0;
    FlightRecorder recorder(
        FlightStore::inSupportFolder(support),
        [&] {
            using namespace std::chrono;
            // Advances per call, not with sim time: the first call gives 09:00, the second 09:01.
            return WallDate{sys_days{2026y / 3 / 14} + hours{9} + minutes{dates++}};
        },
        [&] {
            char text[37];
            std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", ++ids);
            return *Uuid::parse(text);
        });
    std::vector<FlightRecord> stored;
    recorder.onFlightSaved = [&](const FlightRecord& r) { stored.push_back(r); };
    for (const auto& s : samples) recorder.ingest(s);
    return stored;
}

}  // namespace jovra
