#include "review/views/GalleryFlights.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "flight/FlightPhaseMachine.h"
#include "tests/flight/FlightScript.h"

namespace jovra {

namespace {

struct Airport {
    const char* ident;
    double lat;
    double lon;
    double elevationFt;
    double runwayDeg;
};

const Airport kInnsbruck{"LOWI", 47.2603, 11.3439, 1906, 260};
const Airport kSalzburg{"LOWS", 47.7933, 13.0043, 1411, 150};
const Airport kZurich{"LSZH", 47.4647, 8.5492, 1416, 280};
const Airport kMunich{"EDDM", 48.3538, 11.7861, 1487, 260};
const Airport kNice{"LFMN", 43.6584, 7.2159, 12, 44};

struct Circuit {
    const Airport* airport;
    const char* tail;
    const char* icao;
    double descentFpm;  // on base and the start of the final
    double finalFpm;
    double touchdownFpm;
    double touchdownG;
    double wobbleFpm = 0;  // the first 40 s of the final swing this far either side of it
    bool bounce = false;
    bool gapOnFinal = false;  // eight seconds of telemetry lost half way down the final
    bool cutShort = false;    // the recording stops at the top of the climb
};

// Oldest first. The first flight was cut short, so a pilot's first few flights give a
// provisional rating, and the first alone none.
const Circuit kCircuits[] = {
    {&kInnsbruck, "D-EJVR", "C172", -500, -600, -240, 1.3, 0, false, false, true},
    {&kInnsbruck, "D-EJVR", "C172", -500, -600, -470, 1.7, 360},
    {&kSalzburg, "D-EJVR", "C172", -700, -650, -390, 1.55, 240},
    {&kInnsbruck, "D-EJVR", "C172", -500, -600, -420, 1.6, 180, true},
    {&kZurich, "HB-JXA", "A20N", -900, -700, -330, 1.45, 300},
    {&kMunich, "D-AIPX", "A320", -600, -600, -260, 1.35, 120},
    {&kSalzburg, "D-EJVR", "C172", -1100, -800, -520, 1.8, 420},
    {&kNice, "F-HBNA", "A20N", -700, -650, -290, 1.4, 180, false, true},
    {&kZurich, "HB-JXA", "A20N", -600, -600, -210, 1.3, 240},
    {&kInnsbruck, "D-EJVR", "C172", -500, -550, -350, 1.5, 150},
    {&kMunich, "D-AIPX", "A320", -800, -650, -270, 1.35, 200, false, true},
    {&kInnsbruck, "D-EJVR", "C172", -500, -600, -180, 1.25, 120},
};

// A left-hand circuit: upwind climb, crosswind, a downwind long enough that the final
// leads back to the runway, base and a straight-in final.
void fly(FlightScript& script, const Circuit& c) {
    auto& a = script.aircraft;
    a.latDeg = c.airport->lat;
    a.lonDeg = c.airport->lon;
    a.fieldElevationFt = c.airport->elevationFt;
    a.altFt = c.airport->elevationFt;
    a.hdgMagDeg = c.airport->runwayDeg;
    a.nearestAirportIdent = c.airport->ident;
    a.identity = AircraftIdentity{c.tail, c.icao};
    const auto turn = [&](double deg) { a.hdgMagDeg = std::fmod(c.airport->runwayDeg + deg + 360, 360); };

    script.departure();
    if (c.cutShort) {
        script.fly(30, 0).gap(40).fly(45, 0).replay(2);
        return;
    }
    turn(-90);
    script.fly(30, 0);
    turn(180);
    script.fly(230, 0);
    turn(90);
    script.fly(30, c.descentFpm);
    turn(0);
    script.fly(20, c.descentFpm);
    for (int i = 0; i < 10 && c.wobbleFpm > 0; ++i) script.fly(4, c.finalFpm + (i % 2 ? c.wobbleFpm : -c.wobbleFpm));
    if (c.gapOnFinal) script.fly(20, c.finalFpm).gap(8);
    script.approach(c.finalFpm);
    if (c.bounce) {
        a.iasKt = a.gsKt = 60;
        script.touchdown(c.touchdownFpm, c.touchdownG).ground(1, 58).fly(2, 120).touchdown(-120, 1.4);
        script.ground(5, 50, 40).stop();
        return;
    }
    script.landing(c.touchdownFpm, c.touchdownG).stop();
}

std::vector<FlightRecord> record() {
    FlightScript script;
    for (const auto& c : kCircuits) fly(script, c);
    std::vector<FlightRecord> flights = recordFlights(script.samples());

    // One flight a day, the newest yesterday, each at its own time of day.
    const auto now = std::chrono::system_clock::now();
    const auto n = static_cast<int>(flights.size());
    for (int i = 0; i < n; ++i) {
        auto& r = flights[static_cast<std::size_t>(i)];
        const auto length = r.endedAt ? std::optional(*r.endedAt - r.startedAt) : std::nullopt;
        r.startedAt = now - std::chrono::hours(24 * (n - i)) + std::chrono::minutes(37 * i % 180);
        if (length) r.endedAt = r.startedAt + *length;
    }
    std::reverse(flights.begin(), flights.end());
    return flights;
}

}  // namespace

const std::vector<FlightRecord>& galleryFlights() {
    static const std::vector<FlightRecord> all = record();
    return all;
}

std::vector<FlightRecord> firstGalleryFlights(std::size_t count) {
    const auto& all = galleryFlights();
    count = std::min(count, all.size());
    return {all.end() - static_cast<std::ptrdiff_t>(count), all.end()};
}

const FlightRecord& galleryFlightAt(const std::string& ident) {
    for (const auto& r : galleryFlights())
        if (r.arrivalIdent == ident) return r;
    return galleryFlights().front();
}

BlackBoxState galleryStoppedAfterLanding() {
    FlightScript script;
    script.departure().fly(60, 0).approach().landing(-180, 1.25).ground(20, 40, 0).ground(14, 0);
    FlightPhaseMachine machine;
    for (const auto& s : script.samples())
        machine.update({s.state.onGround, s.state.aglFt, double(s.telemetry.gsKt), s.state.simTimeSec,
                        s.state.run ? std::optional(s.state.run->isReplaying) : std::nullopt});
    return BlackBoxState(machine.phase, machine.secondsToComplete(), false);
}

const FlightRecord& galleryInterruptedFlight() {
    for (const auto& r : galleryFlights())
        if (r.interrupted) return r;
    return galleryFlights().back();
}

}  // namespace jovra
