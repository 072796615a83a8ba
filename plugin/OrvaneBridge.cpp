// Entry points the simulator calls. Filled in as the plug-in grows.
#include <cstring>

#define ORVANE_EXPORT extern "C" __attribute__((visibility("default")))

ORVANE_EXPORT int XPluginStart(char* outName, char* outSig, char* outDesc) {
    std::strcpy(outName, "OrvaneBridge");
    std::strcpy(outSig, "com.velmorth.orvanebridge");
    std::strcpy(outDesc, "Head tracking and flight data link for JOVRA Desktop.");
    return 1;
}
ORVANE_EXPORT void XPluginStop(void) {}
ORVANE_EXPORT int XPluginEnable(void) { return 1; }
ORVANE_EXPORT void XPluginDisable(void) {}
ORVANE_EXPORT void XPluginReceiveMessage(int, int, void*) {}
