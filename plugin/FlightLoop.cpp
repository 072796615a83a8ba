#include "FlightLoop.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "AptScan.h"
#include "Discovery.h"
#include "LinkSocket.h"
#include "Log.h"
#include "LogThrottle.h"
#include "PluginState.h"
#include "Reports.h"
#include "Wire.h"

namespace {

// Signs, gains and clamps of the view: what feels natural in the cockpit for a
// head that moves a little in front of a screen.
constexpr float kClampMetres = 0.35f;
constexpr float kClampDegrees = 80.0f;
constexpr float kFadeDelay = 0.15f;  // a pose this old still counts fully
constexpr float kFadeOutPerSecond = 2.0f;
constexpr float kFadeInSeconds = 0.3f;
constexpr float kStatsWindow = 5.0f;
// Datagrams read from each socket in one frame. The peer's queue holds fewer, so a
// frame always empties it; the shared queue may be refilled by a flood as fast as
// it is read, and this keeps that frame's cost bounded (some 0.1 ms).
constexpr std::uint32_t kMaxReadsPerFrame = 64;

constexpr double kPeerFollowInterval = 1.0;
// A sender silent this long is gone: an application that started again may
// resume at any sequence number, and another sender may take the peer's place.
constexpr float kStaleSeconds = 1.0f;
// An application that does not track only greets, a few times a second by its
// own clock. It keeps its place this long after its last query, counted on the
// wall clock however fast the frames run, so that a greeting a little late never
// hands its reports to another sender.
constexpr double kGreetingHoldSeconds = 2.0;

LogThrottle gRestartLog;
double gPeerSocketOpened = 0;

void LogRestart(std::uint32_t from, std::uint32_t to) {
    if (!gRestartLog.admit(MonotonicSeconds())) return;
    const unsigned heldBack = gRestartLog.takeHeldBack();
    if (heldBack == 0) {
        Log("sender restart detected (seq %u -> %u), resyncing", from, to);
    } else {
        Log("sender restart detected (seq %u -> %u), resyncing (%u more not logged)", from, to, heldBack);
    }
}

void LogHeldBackRestarts() {
    if (gRestartLog.heldBackDue(MonotonicSeconds())) {
        Log("sender restart detected %u more times in the last second (not logged)", gRestartLog.takeHeldBack());
    }
}

void AcceptPose(const std::uint8_t* data, std::uint32_t seq) {
    std::memcpy(gLatest, data, wire::kPoseSize);
    gHaveLatest = true;
    gLastSeq = seq;
    if (wire::getU16(data + 6) & 1) gSecondsSincePacket = 0.0f;
}

bool PeerIsLive() {
    return gSecondsSincePeer <= kStaleSeconds || MonotonicSeconds() - gPeerGreetedAt <= kGreetingHoldSeconds;
}

// Whether the sender of a pose or query is the peer, making it the peer when there
// is none or the peer has gone silent. While the peer keeps sending, no other local
// program can take its view or its reports.
bool AdmitSender(const sockaddr_in& source, bool query) {
    const bool isPeer = gHavePeer && SameAddress(source, gPeer);
    if (!isPeer) {
        if (gHavePeer && PeerIsLive()) return false;
        gPeer = source;
        gHavePeer = true;
        gPeerBadProtocol = false;
        gPeerGreetedAt = kNeverGreeted;
    }
    gSecondsSincePeer = 0.0f;
    if (query) gPeerGreetedAt = MonotonicSeconds();
    return true;
}

// A malformed datagram speaks for the peer only when the peer sent it.
bool FromPeer(const sockaddr_in& source) {
    if (!gHavePeer || !SameAddress(source, gPeer)) return false;
    gSecondsSincePeer = 0.0f;
    return true;
}

void HandlePose(const std::uint8_t* data, std::size_t realLength, const sockaddr_in& source, std::uint32_t* drained) {
    const wire::PoseCheck check = wire::checkPose(data, realLength);
    // A pose of another length or version comes from an application of another
    // protocol: it becomes the peer as ours would, so the status tells it to update.
    // Non-finite numbers in our own layout are junk and never win a place.
    if (!(check == wire::PoseCheck::nonFinite ? FromPeer(source) : AdmitSender(source, false))) {
        ++gBadPacket;
        return;
    }
    switch (check) {
    case wire::PoseCheck::wrongProtocol:
        gPeerBadProtocol = true;
        ++gBadPacket;
        return;
    case wire::PoseCheck::nonFinite: ++gBadPacket; return;
    case wire::PoseCheck::ok: break;
    }
    gPeerBadProtocol = false;
    ++*drained;
    ++gRecvCount;
    const std::uint32_t seq = wire::getU32(data + 8);
    if (gHaveLatest && seq <= gLastSeq) {
        if (gLastSeq - seq <= 1000 && gSecondsSincePacket <= kStaleSeconds) {
            ++gOutOfOrder;
            return;
        }
        // The application started again and counts from 1.
        LogRestart(gLastSeq, seq);
        gWindowFirstSeq = seq;
        gWindowSeqValid = true;
    } else if (!gWindowSeqValid) {
        gWindowFirstSeq = seq;
        gWindowSeqValid = true;
    }
    AcceptPose(data, seq);
}

void AnswerAirportQuery(const wire::Query& q) {
    if (gSocket < 0) return;
    const apt::Index* index = gApt.load();
    if (!index) return;
    std::int64_t found = index->find(q.ident);
    if (found >= 0) SendAirportDetail(*index, static_cast<std::size_t>(found));
}

void HandleQuery(const std::uint8_t* data, std::size_t realLength, const sockaddr_in& source) {
    if (!AdmitSender(source, true)) {
        ++gBadPacket;
        return;
    }
    wire::Query query;
    // Versions 0 (hello) and 1 (airport query); any other version or length is a
    // query of another protocol, which its application learns from the status.
    if (!wire::readQuery(data, realLength, query) || query.version > 1) {
        gPeerBadProtocol = true;
        ++gBadPacket;
        return;
    }
    if (query.version == 1) AnswerAirportQuery(query);
}

void Read(int socket, std::uint32_t* drained) {
    std::uint8_t buf[wire::kPoseSize];
    for (std::uint32_t reads = 0; reads < kMaxReadsPerFrame; ++reads) {
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        // MSG_TRUNC gives the datagram's real length, so an oversized one is judged as what it is.
        ssize_t n = recvfrom(socket, buf, sizeof buf, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&source),
                             &sourceLength);
        if (n < 0) break;
        HandleDatagram(buf, static_cast<std::size_t>(n), source, drained);
    }
}

// Keeps the peer's socket connected to the newest peer. A new peer is followed at
// once the first time, then at most once a second: senders that take turns as
// the peer cost a socket each time, and until it follows, the new peer's
// datagrams are read from the shared socket.
void FollowPeer() {
    if (!gHavePeer || (gTriedPeerSocket && SameAddress(gPeer, gPeerSocketFor))) return;
    const double now = MonotonicSeconds();
    if (gTriedPeerSocket && now - gPeerSocketOpened < kPeerFollowInterval) return;
    ClosePeerSocket();
    gPeerSocket = OpenPeerSocket(gSocket, gPort, gPeer);
    gPeerSocketFor = gPeer;
    gPeerSocketOpened = now;
    gTriedPeerSocket = true;
}

void Drain() {
    std::uint32_t drained = 0;
    // The peer's own queue first: its newest pose is then taken before anything
    // else that arrived, and the shared queue only holds others and new peers.
    if (gPeerSocket >= 0) Read(gPeerSocket, &drained);
    Read(gSocket, &drained);
    FollowPeer();
    gDrainedLastFrame = drained;
    gMaxDrainPerFrame = std::max(gMaxDrainPerFrame, drained);
    if (drained > 1) ++gFramesWithBacklog;
}

float TargetWeight() {
    if (gSecondsSincePacket <= kFadeDelay) return 1.0f;
    return std::clamp(1.0f - kFadeOutPerSecond * (gSecondsSincePacket - kFadeDelay), 0.0f, 1.0f);
}

void ApplyPose(float dt) {
    const float target = TargetWeight();
    if (gBlend > target) {
        gBlend = std::max(target, gBlend - kFadeOutPerSecond * dt);
    } else if (gBlend < target) {
        gBlend = std::min(target, gBlend + dt / kFadeInSeconds);
    }
    const wire::Pose p = wire::readPose(gLatest);
    const float x = std::clamp(p.x, -kClampMetres, kClampMetres);
    const float y = std::clamp(2.0f * p.y, -kClampMetres, kClampMetres);
    const float z = std::clamp(-p.z, -kClampMetres, kClampMetres);
    const float yaw = std::clamp(2.5f * p.yaw, -kClampDegrees, kClampDegrees);
    const float pitch = std::clamp(-2.0f * p.pitch, -kClampDegrees, kClampDegrees);
    const float roll = std::clamp(-p.roll, -kClampDegrees, kClampDegrees);
    if (!gHaveNeutral) {
        for (int i = 0; i < 3; ++i) gNeutral[i] = XPLMGetDataf(gEyeRefs[i]);
        gHaveNeutral = true;
        Log("eye reference captured: x=%.3f y=%.3f z=%.3f", gNeutral[0], gNeutral[1], gNeutral[2]);
    }
    XPLMSetDataf(gHeadRefs[0], gNeutral[0] + x * gBlend);
    XPLMSetDataf(gHeadRefs[1], gNeutral[1] + y * gBlend);
    XPLMSetDataf(gHeadRefs[2], gNeutral[2] + z * gBlend);
    XPLMSetDataf(gHeadRefs[3], yaw * gBlend);
    XPLMSetDataf(gHeadRefs[4], pitch * gBlend);
    XPLMSetDataf(gHeadRefs[5], roll * gBlend);
    ++gApplyCount;
    gStatsTimer += dt;
}

void LogStatistics() {
    const float t = gStatsTimer;
    const std::uint32_t sent = gWindowSeqValid ? gLastSeq - gWindowFirstSeq + 1 : 0;
    const int lost = static_cast<int>(sent - gRecvCount);
    const double lostPercent = sent ? 100.0 * lost / sent : 0.0;
    Log("recv=%u (%.1f/s) apply=%u (%.1f/s) sent=%u lost=%d (%.1f%%) ooo=%u bad=%u maxDrain=%u backlog=%u "
        "blend=%.2f stale=%.2fs",
        gRecvCount, gRecvCount / t, gApplyCount, gApplyCount / t, sent, lost, lostPercent, gOutOfOrder, gBadPacket,
        gMaxDrainPerFrame, gFramesWithBacklog, gBlend, gSecondsSincePacket);
    Log("link peer=%s proto=%s view=%d bonjour=%s", gHavePeer ? "yes" : "none", gPeerBadProtocol ? "MISMATCH" : "ok",
        gViewTypeRef ? XPLMGetDatai(gViewTypeRef) : -1, gDNSRegistered ? "registered" : "off");
    gWindowSeqValid = false;
    gRecvCount = gApplyCount = gOutOfOrder = gBadPacket = gMaxDrainPerFrame = gFramesWithBacklog = 0;
    gStatsTimer = 0.0f;
}

}  // namespace

void HandleDatagram(const std::uint8_t* data, std::size_t realLength, const sockaddr_in& source,
                    std::uint32_t* drained) {
    if (!IsLoopbackSource(source)) return;
    const std::size_t held = std::min(realLength, wire::kPoseSize);
    if (realLength > 3 && wire::hasMagic(data, held, "KVXQ")) {
        HandleQuery(data, realLength, source);
    } else if (realLength > 3 && wire::hasMagic(data, held, "KVXT")) {
        HandlePose(data, realLength, source, drained);
    } else {
        ++gBadPacket;
    }
}

float FlightLoop(float elapsedSinceLastCall, float, int, void*) {
    try {
        const float dt = elapsedSinceLastCall > 0.0f ? elapsedSinceLastCall : 1.0f / 60.0f;
        gSecondsSincePacket += dt;
        gSecondsSincePeer += dt;
        if (gSocket >= 0) Drain();
        LogHeldBackRestarts();
        DiscoveryPoll();
        SendReports(dt);
        if (gHaveLatest) {
            ApplyPose(dt);
            if (gStatsTimer >= kStatsWindow) LogStatistics();
        }
        ReportScanOutcome();
    } catch (...) {
        // The simulator must never see an exception; the next frame starts afresh.
    }
    return -1.0f;
}

void ClosePeerSocket() {
    if (gPeerSocket >= 0) close(gPeerSocket);
    gPeerSocket = -1;
    gTriedPeerSocket = false;
}

void RestoreNeutral() {
    if (!gHaveLatest || !gHaveNeutral) return;
    for (int i = 0; i < 3; ++i) XPLMSetDataf(gHeadRefs[i], gNeutral[i]);
    for (int i = 3; i < 6; ++i) XPLMSetDataf(gHeadRefs[i], 0.0f);
}
