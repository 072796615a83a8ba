// The plug-in's state. One plug-in instance lives in a simulator process, so the
// state is a set of globals, all owned by the simulator's flight-loop thread except
// the published airport index, which the scan thread hands over through gApt and
// gAptDone.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "AptIndex.h"
#include "Wire.h"
#include "xplm/XPLM.h"

inline constexpr int kDefaultPort = 49707;

// ---- lifecycle --------------------------------------------------------------
extern int gSocket;
extern int gPort;  // the port actually bound

extern XPLMDataRef gHeadRefs[6];  // pilots_head_x, _y, _z, _psi, _the, _phi
extern XPLMDataRef gViewTypeRef;
// pitch, bank, ias, alt, vs, mag heading, tas, gs, lat, lon
extern XPLMDataRef gTheta, gPhi, gIas, gAlt, gVs, gMagPsi, gTas, gGs, gLat, gLon;
extern bool gHaveTelemetry;
extern XPLMDataRef gTrack;
extern bool gHaveTrack;
extern XPLMDataRef gWindDirRef, gWindSpeedRef, gQnhRef, gVisibilityRef, gOatRef;
extern bool gHaveWeather;
extern XPLMDataRef gOnGndRef, gAglRef, gGLoadRef, gSimTimeRef, gPausedRef, gReplayRef;
extern XPLMDataRef gTailRef, gICAORef;
extern XPLMGetMETARForAirport_f gGetMETAR;
extern XPLMDataRef gEyeRefs[3];  // acf_peX, acf_peY, acf_peZ

// ---- pose -------------------------------------------------------------------
extern std::uint8_t gLatest[wire::kPoseSize];
extern bool gHaveLatest;
extern std::uint32_t gLastSeq;
extern float gSecondsSincePacket;
extern float gBlend;
extern bool gHaveNeutral;
extern float gNeutral[3];

// ---- link -------------------------------------------------------------------
extern sockaddr_in gPeer;
extern bool gHavePeer;
// Seconds since the peer's last datagram of a known kind: once past a second,
// another sender may take its place, unless the peer's last query is recent.
extern float gSecondsSincePeer;
// When the peer last sent a query, on the wall clock (MonotonicSeconds);
// kNeverGreeted when it has not since it became the peer.
extern double gPeerGreetedAt;
inline constexpr double kNeverGreeted = -1.0e9;
extern bool gPeerBadProtocol;
extern std::uint32_t gDrainedLastFrame;
// The socket connected to the peer (-1: none) and the peer it was made for, also
// when the system refused it, so that a refusal is not retried every frame.
extern int gPeerSocket;
extern sockaddr_in gPeerSocketFor;
extern bool gTriedPeerSocket;

// ---- statistics of the current 5 s window -----------------------------------
extern std::uint32_t gRecvCount, gApplyCount, gOutOfOrder, gBadPacket, gMaxDrainPerFrame, gFramesWithBacklog;
extern bool gWindowSeqValid;
extern std::uint32_t gWindowFirstSeq;
extern float gStatsTimer;

// ---- reports ----------------------------------------------------------------
extern float gAirportsTimer, gWeatherTimer, gIdentityTimer;
extern char gNearestId[8];

// ---- discovery --------------------------------------------------------------
extern bool gDNSRegistered;

// ---- airport index ----------------------------------------------------------
extern std::thread gAptThread;
extern std::atomic<apt::Index*> gApt;
extern std::atomic<bool> gAptDone;
