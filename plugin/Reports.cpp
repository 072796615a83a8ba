#include "Reports.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "LinkSocket.h"
#include "PluginState.h"
#include "Wire.h"

namespace {

constexpr float kKnotsPerMetrePerSecond = 1.94384f;
constexpr float kFeetPerMetre = 3.28084f;
constexpr std::size_t kMaxAirports = 44;
constexpr std::size_t kMaxRunways = 24;
constexpr std::size_t kRunwayAirports = 4;  // airports whose runways the periodic report carries
constexpr double kRadiusNm = 150.0;
constexpr std::int16_t kNoElevation = -32768;

std::vector<apt::Nearby> gNearby;  // reused every second, so it allocates only while it grows

void SendStatus() {
    wire::Status s;
    s.flags = 2;  // the view can always be driven
    if (gSecondsSincePacket < 1.0f) s.flags |= 1;
    if (gPeerBadProtocol) s.flags |= 4;
    s.blend = gBlend;
    s.viewType = gViewTypeRef ? XPLMGetDatai(gViewTypeRef) : 0;
    if (gHaveTelemetry) {
        s.dataFlags |= 1;
        s.telemetry[0] = XPLMGetDataf(gTheta);
        s.telemetry[1] = XPLMGetDataf(gPhi);
        s.telemetry[2] = XPLMGetDataf(gIas);
        s.telemetry[3] = XPLMGetDataf(gAlt);
        s.telemetry[4] = XPLMGetDataf(gVs);
        s.telemetry[5] = XPLMGetDataf(gMagPsi);
        s.telemetry[6] = XPLMGetDataf(gTas) * kKnotsPerMetrePerSecond;
        s.telemetry[7] = XPLMGetDataf(gGs) * kKnotsPerMetrePerSecond;
        s.telemetry[8] = static_cast<float>(XPLMGetDatad(gLat));
        s.telemetry[9] = static_cast<float>(XPLMGetDatad(gLon));
    }
    if (gHaveTrack) {
        s.dataFlags |= 2;
        s.trackDeg = XPLMGetDataf(gTrack);
    }
    std::memcpy(s.echoSendTime, gLatest + 16, 8);
    s.echoSeq = wire::getU32(gLatest + 8);
    s.drained = gDrainedLastFrame;
    std::uint8_t out[wire::kStatusSize];
    wire::writeStatus(s, out);
    SendToPeer(out, sizeof out);
}

void SendFlightState() {
    wire::FlightStateFields f;
    if (gOnGndRef) {
        f.flags |= 1;
        if (XPLMGetDatai(gOnGndRef) != 0) f.flags |= 2;
    }
    if (gAglRef) {
        f.flags |= 4;
        f.aglFt = XPLMGetDataf(gAglRef) * kFeetPerMetre;
    }
    if (gGLoadRef) {
        f.flags |= 8;
        f.gLoad = XPLMGetDataf(gGLoadRef);
    }
    if (gSimTimeRef) {
        f.flags |= 16;
        f.simTimeSec = XPLMGetDataf(gSimTimeRef);
    }
    if (gPausedRef && gReplayRef) {
        f.flags |= 32;
        if (XPLMGetDatai(gPausedRef) != 0) f.flags |= 64;
        if (XPLMGetDatai(gReplayRef) != 0) f.flags |= 128;
    }
    std::uint8_t out[wire::kFlightStateSize];
    wire::writeFlightState(f, out);
    SendToPeer(out, sizeof out);
}

// Width in tenths of a metre, cut toward zero and kept inside the field.
std::int16_t WidthTenths(float metres) {
    if (!(metres > 0.0f)) return 0;
    return static_cast<std::int16_t>(std::min(metres * 10.0f, 32767.0f));
}

std::int16_t ElevationField(std::int32_t feet) {
    return (feet < -2000 || feet > 30000) ? kNoElevation : static_cast<std::int16_t>(feet);
}

// Appends an airport's runways, in index order, until the datagram holds
// kMaxRunways. Runways of one airport are consecutive and sorted by airport, so
// a binary search finds the first.
void AddRunways(wire::AirportsWriter& w, const apt::Index& index, std::size_t airport, std::uint8_t slot,
                std::size_t& count) {
    const auto key = static_cast<std::int32_t>(airport);
    auto it = std::lower_bound(index.runways.begin(), index.runways.end(), key,
                               [](const apt::Runway& r, std::int32_t a) { return r.airport < a; });
    for (; it != index.runways.end() && it->airport == key && count < kMaxRunways; ++it, ++count) {
        w.addRunway(slot, WidthTenths(it->width), it->endA, it->endB, it->aLat, it->aLon, it->bLat, it->bLon);
    }
}

void SendAirports() {
    const bool done = gAptDone.load();  // flag first: a finished scan's index is then visible
    const apt::Index* index = gApt.load();
    const double lat = XPLMGetDatad(gLat);
    const double lon = XPLMGetDatad(gLon);
    std::uint16_t flags = done ? 2 : 0;
    if (index) flags |= 1;
    wire::AirportsWriter w(flags, static_cast<float>(lat), static_cast<float>(lon));
    if (index) {
        index->nearest(lat, lon, kMaxAirports, kRadiusNm, gNearby);
        for (const apt::Nearby& n : gNearby) {
            const apt::Airport& a = index->airports[n.airport];
            w.addAirport(a.ident, a.lat, a.lon);
        }
        if (gNearby.empty()) {
            gNearestId[0] = '\0';
        } else {
            std::memcpy(gNearestId, index->airports[gNearby.front().airport].ident, sizeof gNearestId);
            gNearestId[7] = '\0';
        }
        std::size_t runways = 0;
        for (std::size_t slot = 0; slot < std::min(kRunwayAirports, gNearby.size()); ++slot) {
            AddRunways(w, *index, gNearby[slot].airport, static_cast<std::uint8_t>(slot), runways);
        }
    }
    SendToPeer(w.data(), w.size());
}

void SendWeather() {
    wire::Weather w;
    if (gHaveWeather) {
        w.haveConditions = true;
        w.windDirDeg = XPLMGetDataf(gWindDirRef);
        w.windSpeedKt = XPLMGetDataf(gWindSpeedRef) * kKnotsPerMetrePerSecond;
        w.qnhHpa = XPLMGetDataf(gQnhRef) / 100.0f;
        w.visibilitySm = XPLMGetDataf(gVisibilityRef);
        w.oatC = XPLMGetDataf(gOatRef);
    }
    XPLMFixedString150_t metar;
    if (gGetMETAR && gNearestId[0] != '\0') {
        std::memset(&metar, 0, sizeof metar);
        gGetMETAR(gNearestId, &metar);
        metar.buffer[sizeof metar.buffer - 1] = '\0';
        if (metar.buffer[0] != '\0') {
            w.metarStation = gNearestId;
            w.metarText = metar.buffer;
        }
    }
    std::uint8_t out[wire::kWeatherSize];
    wire::writeWeather(w, out);
    SendToPeer(out, sizeof out);
}

// Reads a text reference into buf (40 bytes), cut at 39 bytes and at the first zero.
const char* ReadText(XPLMDataRef ref, char (&buf)[40]) {
    if (!ref) return nullptr;
    std::memset(buf, 0, sizeof buf);
    int n = XPLMGetDatab(ref, buf, 0, sizeof buf);
    n = std::clamp(n, 0, 39);
    buf[n] = '\0';
    return buf;
}

void SendIdentity() {
    char tail[40];
    char type[40];
    wire::Identity id;
    id.tailNumber = ReadText(gTailRef, tail);
    id.icaoType = ReadText(gICAORef, type);
    std::uint8_t out[wire::kIdentitySize];
    wire::writeIdentity(id, out);
    SendToPeer(out, sizeof out);
}

}  // namespace

bool AdvanceReportTimer(float& timer, float dt, float period) {
    timer += dt;
    if (timer < period) return false;
    // Whole periods a slow frame spanned are dropped: one report, and the next
    // keeps its place in the cadence.
    timer = std::isfinite(timer) ? std::fmod(timer, period) : 0.0f;
    return true;
}

void SendReports(float dt) {
    const bool link = gHavePeer && gSocket >= 0;
    if (link) {
        SendStatus();
        SendFlightState();
    }
    if (AdvanceReportTimer(gAirportsTimer, dt, 1.0f) && link && gHaveTelemetry) SendAirports();
    if (AdvanceReportTimer(gWeatherTimer, dt, 2.0f) && link) SendWeather();
    if (AdvanceReportTimer(gIdentityTimer, dt, 5.0f) && link) SendIdentity();
}

void SendAirportDetail(const apt::Index& index, std::size_t airport) {
    const apt::Airport& a = index.airports[airport];
    wire::AirportsWriter w(7, a.lat, a.lon);
    w.addAirport(a.ident, a.lat, a.lon);
    std::size_t runways = 0;
    AddRunways(w, index, airport, 0, runways);
    w.finishWithElevation(ElevationField(a.elevation));
    SendToPeer(w.data(), w.size());
}
