#include "PluginState.h"

int gSocket = -1;
int gPort = kDefaultPort;

XPLMDataRef gHeadRefs[6] = {};
XPLMDataRef gViewTypeRef = nullptr;
XPLMDataRef gTheta = nullptr, gPhi = nullptr, gIas = nullptr, gAlt = nullptr, gVs = nullptr, gMagPsi = nullptr,
            gTas = nullptr, gGs = nullptr, gLat = nullptr, gLon = nullptr;
bool gHaveTelemetry = false;
XPLMDataRef gTrack = nullptr;
bool gHaveTrack = false;
XPLMDataRef gWindDirRef = nullptr, gWindSpeedRef = nullptr, gQnhRef = nullptr, gVisibilityRef = nullptr,
            gOatRef = nullptr;
bool gHaveWeather = false;
XPLMDataRef gOnGndRef = nullptr, gAglRef = nullptr, gGLoadRef = nullptr, gSimTimeRef = nullptr, gPausedRef = nullptr,
            gReplayRef = nullptr;
XPLMDataRef gTailRef = nullptr, gICAORef = nullptr;
XPLMGetMETARForAirport_f gGetMETAR = nullptr;
XPLMDataRef gEyeRefs[3] = {};

std::uint8_t gLatest[wire::kPoseSize] = {};
bool gHaveLatest = false;
std::uint32_t gLastSeq = 0;
float gSecondsSincePacket = 999.0f;
float gBlend = 0.0f;
bool gHaveNeutral = false;
float gNeutral[3] = {};

sockaddr_in gPeer = {};
bool gHavePeer = false;
float gSecondsSincePeer = 999.0f;
double gPeerGreetedAt = kNeverGreeted;
bool gPeerBadProtocol = false;
std::uint32_t gDrainedLastFrame = 0;
int gPeerSocket = -1;
sockaddr_in gPeerSocketFor = {};
bool gTriedPeerSocket = false;

std::uint32_t gRecvCount = 0, gApplyCount = 0, gOutOfOrder = 0, gBadPacket = 0, gMaxDrainPerFrame = 0,
              gFramesWithBacklog = 0;
bool gWindowSeqValid = false;
std::uint32_t gWindowFirstSeq = 0;
float gStatsTimer = 0.0f;

float gAirportsTimer = 0.0f, gWeatherTimer = 0.0f, gIdentityTimer = 0.0f;
char gNearestId[8] = {};

bool gDNSRegistered = false;

std::thread gAptThread;
std::atomic<apt::Index*> gApt{nullptr};
std::atomic<bool> gAptDone{false};
