// The few functions of the simulator's plug-in interface that OrvaneBridge calls,
// declared here from their documented signatures. The plug-in leaves them
// undefined; the simulator (or simhost) provides them when it loads the plug-in.
#pragma once

extern "C" {

using XPLMDataRef = void*;
using XPLMPluginID = int;

// Called once per frame when registered with a negative interval; the return
// value is the next interval (negative: that many frames).
using XPLMFlightLoop_f = float (*)(float inElapsedSinceLastCall, float inElapsedTimeSinceLastFlightLoop, int inCounter,
                                   void* inRefcon);

struct XPLMFixedString150_t {
    char buffer[150];
};
using XPLMGetMETARForAirport_f = void (*)(const char* airportId, XPLMFixedString150_t* outMETAR);

void XPLMEnableFeature(const char* inFeature, int inEnable);
XPLMDataRef XPLMFindDataRef(const char* inDataRefName);
void* XPLMFindSymbol(const char* inString);
int XPLMGetDatai(XPLMDataRef inDataRef);
float XPLMGetDataf(XPLMDataRef inDataRef);
double XPLMGetDatad(XPLMDataRef inDataRef);
int XPLMGetDatab(XPLMDataRef inDataRef, void* outValue, int inOffset, int inMaxBytes);
void XPLMSetDataf(XPLMDataRef inDataRef, float inValue);
void XPLMGetSystemPath(char* outSystemPath);
void XPLMRegisterFlightLoopCallback(XPLMFlightLoop_f inFlightLoop, float inInterval, void* inRefcon);
void XPLMUnregisterFlightLoopCallback(XPLMFlightLoop_f inFlightLoop, void* inRefcon);
void XPLMDebugString(const char* inString);

}  // extern "C"

// Message sent to every plug-in after an aircraft has been loaded; the parameter
// is the aircraft's index, 0 for the user's aircraft.
inline constexpr int kXPLMMsgPlaneLoaded = 102;
