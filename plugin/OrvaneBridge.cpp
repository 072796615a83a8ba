// Entry points the simulator calls. Everything here runs on the simulator's
// thread; no exception may leave it.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "AptScan.h"
#include "Discovery.h"
#include "FlightLoop.h"
#include "LinkSocket.h"
#include "Log.h"
#include "PluginState.h"
#include "xplm/XPLM.h"

#define ORVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr const char* kHeadNames[6] = {
    "sim/graphics/view/pilots_head_x",   "sim/graphics/view/pilots_head_y",   "sim/graphics/view/pilots_head_z",
    "sim/graphics/view/pilots_head_psi", "sim/graphics/view/pilots_head_the", "sim/graphics/view/pilots_head_phi",
};

bool FindAll(std::initializer_list<std::pair<XPLMDataRef*, const char*>> refs) {
    bool all = true;
    for (auto [ref, name] : refs) {
        *ref = XPLMFindDataRef(name);
        all = all && *ref != nullptr;
    }
    return all;
}

void FindOptionalReferences() {
    gViewTypeRef = XPLMFindDataRef("sim/graphics/view/view_type");
    gHaveTelemetry = FindAll({{&gTheta, "sim/flightmodel/position/theta"},
                              {&gPhi, "sim/flightmodel/position/phi"},
                              {&gIas, "sim/flightmodel/position/indicated_airspeed"},
                              {&gAlt, "sim/flightmodel/misc/h_ind"},
                              {&gVs, "sim/flightmodel/position/vh_ind_fpm"},
                              {&gMagPsi, "sim/flightmodel/position/mag_psi"},
                              {&gTas, "sim/flightmodel/position/true_airspeed"},
                              {&gGs, "sim/flightmodel/position/groundspeed"},
                              {&gLat, "sim/flightmodel/position/latitude"},
                              {&gLon, "sim/flightmodel/position/longitude"}});
    if (!gHaveTelemetry) Log("some flight datarefs missing — telemetry will report unavailable");
    gTrack = XPLMFindDataRef("sim/flightmodel/position/hpath");
    gHaveTrack = gTrack != nullptr;
    if (!gHaveTrack) Log("hpath missing — ground track will report unavailable");
    gHaveWeather = FindAll({{&gWindDirRef, "sim/weather/aircraft/wind_now_direction_degt"},
                            {&gWindSpeedRef, "sim/weather/aircraft/wind_now_speed_msc"},
                            {&gQnhRef, "sim/weather/aircraft/qnh_pas"},
                            {&gVisibilityRef, "sim/weather/aircraft/visibility_reported_sm"},
                            {&gOatRef, "sim/weather/aircraft/temperature_ambient_deg_c"}});
    if (!gHaveWeather) Log("XP12 weather datarefs missing — weather will report unavailable");
    FindAll({{&gOnGndRef, "sim/flightmodel/failures/onground_any"},
             {&gAglRef, "sim/flightmodel/position/y_agl"},
             {&gGLoadRef, "sim/flightmodel/forces/g_nrml"},
             {&gSimTimeRef, "sim/time/total_flight_time_sec"},
             {&gPausedRef, "sim/time/paused"},
             {&gReplayRef, "sim/time/is_in_replay"}});
    if (!gOnGndRef || !gAglRef) {
        Log("flight-state datarefs missing (onground=%s agl=%s) — recording will report unavailable",
            gOnGndRef ? "ok" : "MISSING", gAglRef ? "ok" : "MISSING");
    }
    FindAll({{&gTailRef, "sim/aircraft/view/acf_tailnum"}, {&gICAORef, "sim/aircraft/view/acf_ICAO"}});
    gGetMETAR = reinterpret_cast<XPLMGetMETARForAirport_f>(XPLMFindSymbol("XPLMGetMETARForAirport"));
    if (!gGetMETAR) Log("XPLMGetMETARForAirport unavailable — no METAR on this sim");
}

bool OpenSocket() {
    bool portIgnored = false;
    const int port = ListenPortFromEnvironment(&portIgnored);
    if (portIgnored) Log("ORVANEBRIDGE_PORT is not a port number; using %d", port);
    bool bindFailed = false;
    gSocket = OpenLinkSocket(port, &bindFailed);
    if (gSocket < 0) {
        if (bindFailed) {
            Log("bind() to port %d failed", port);
        } else {
            Log("socket() failed");
        }
        return false;
    }
    gPort = BoundPort(gSocket);
    Log("listening on UDP %d", gPort);
    return true;
}

int Start(char* outName, char* outSig, char* outDesc) {
    std::strcpy(outName, "Orvane Head Tracker");
    std::strcpy(outSig, "com.velmorth.orvanebridge");
    std::strcpy(outDesc, "Moves the 3D cockpit view with head tracking from JOVRA Desktop's webcam.");
    XPLMEnableFeature("XPLM_USE_NATIVE_PATHS", 1);
    for (int i = 0; i < 6; ++i) {
        gHeadRefs[i] = XPLMFindDataRef(kHeadNames[i]);
        if (!gHeadRefs[i]) {
            Log("missing dataref %s", kHeadNames[i]);
            return 0;
        }
    }
    FindOptionalReferences();
    if (!FindAll({{&gEyeRefs[0], "sim/aircraft/view/acf_peX"},
                  {&gEyeRefs[1], "sim/aircraft/view/acf_peY"},
                  {&gEyeRefs[2], "sim/aircraft/view/acf_peZ"}})) {
        Log("missing acf_pe datarefs");
        return 0;
    }
    if (!OpenSocket()) return 0;
    DiscoveryStart(gPort);
    char systemPath[1024] = {};
    XPLMGetSystemPath(systemPath);
    systemPath[sizeof systemPath - 1] = '\0';
    StartAptScan(std::string(systemPath) + "Global Scenery/Global Airports/Earth nav data/apt.dat");
    XPLMRegisterFlightLoopCallback(FlightLoop, -1.0f, nullptr);
    Log("started | build %s | signs X=%+.0f Y=%+.0f Z=%+.0f yaw=%+.0f pitch=%+.0f roll=%+.0f | gains trans=%.1f "
        "gainY=%.1f yaw=%.1f pitch=%.1f roll=%.1f | clamp %.2fm/%.0fdeg",
        __DATE__ " " __TIME__, 1.0, 1.0, -1.0, 1.0, -1.0, -1.0, 1.0, 2.0, 2.5, 2.0, 1.0, 0.35, 80.0);
    return 1;
}

void Stop() {
    XPLMUnregisterFlightLoopCallback(FlightLoop, nullptr);
    RestoreNeutral();
    DiscoveryStop();
    ClosePeerSocket();
    if (gSocket >= 0) {
        close(gSocket);
        gSocket = -1;
    }
    StopAptScan();
    Log("stopped");
}

}  // namespace

ORVANE_EXPORT int XPluginStart(char* outName, char* outSig, char* outDesc) {
    try {
        return Start(outName, outSig, outDesc);
    } catch (...) {
        return 0;
    }
}

ORVANE_EXPORT void XPluginStop(void) {
    try {
        Stop();
    } catch (...) {}
}

ORVANE_EXPORT int XPluginEnable(void) { return 1; }

ORVANE_EXPORT void XPluginDisable(void) {
    try {
        RestoreNeutral();
    } catch (...) {}
}

ORVANE_EXPORT void XPluginReceiveMessage(int inFromWho, int inMessage, void* inParam) {
    try {
        if (inMessage != kXPLMMsgPlaneLoaded || reinterpret_cast<std::intptr_t>(inParam) != 0) return;
        gHaveNeutral = false;
        gIdentityTimer = 5.0f;
        Log("aircraft loaded — eye reference will be re-captured");
    } catch (...) {}
}
