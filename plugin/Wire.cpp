#include "Wire.h"

#include <cmath>

namespace wire {

void putText(std::uint8_t* p, std::size_t width, const char* text) {
    std::memset(p, 0, width);
    if (!text) return;
    for (std::size_t i = 0; i + 1 < width && text[i] != '\0'; ++i) p[i] = static_cast<std::uint8_t>(text[i]);
}

PoseCheck checkPose(const std::uint8_t* data, std::size_t len) {
    if (len != kPoseSize || getU16(data + 4) != kPoseVersion) return PoseCheck::wrongProtocol;
    if (!std::isfinite(getF64(data + 16))) return PoseCheck::nonFinite;
    for (std::size_t off = 24; off < kPoseSize; off += 4) {
        if (!std::isfinite(getF32(data + off))) return PoseCheck::nonFinite;
    }
    return PoseCheck::ok;
}

Pose readPose(const std::uint8_t* data) {
    Pose p;
    p.tracked = (getU16(data + 6) & 1) != 0;
    p.seq = getU32(data + 8);
    p.sendTime = getF64(data + 16);
    p.x = getF32(data + 24);
    p.y = getF32(data + 28);
    p.z = getF32(data + 32);
    p.yaw = getF32(data + 36);
    p.pitch = getF32(data + 40);
    p.roll = getF32(data + 44);
    return p;
}

bool readQuery(const std::uint8_t* data, std::size_t len, Query& out) {
    if (len != kQuerySize || !hasMagic(data, len, "KVXQ")) return false;
    out.version = getU16(data + 4);
    std::memcpy(out.ident, data + 6, 8);
    out.ident[7] = '\0';
    return true;
}

void writeStatus(const Status& s, std::uint8_t (&out)[kStatusSize]) {
    std::memset(out, 0, sizeof out);
    std::memcpy(out, "KVXS", 4);
    putU16(out + 4, kStatusVersion);
    putU16(out + 6, s.flags);
    putF32(out + 8, s.blend);
    putI32(out + 12, s.viewType);
    putU16(out + 16, s.dataFlags);
    if (s.dataFlags & 1) {
        for (int i = 0; i < 10; ++i) putF32(out + 20 + 4 * i, s.telemetry[i]);
    }
    std::memcpy(out + 60, s.echoSendTime, 8);
    putU32(out + 68, s.echoSeq);
    putU32(out + 72, s.drained);
    if (s.dataFlags & 2) putF32(out + 76, s.trackDeg);
}

void writeFlightState(const FlightStateFields& f, std::uint8_t (&out)[kFlightStateSize]) {
    std::memset(out, 0, sizeof out);
    std::memcpy(out, "KVXF", 4);
    putU16(out + 4, 1);
    putU16(out + 6, f.flags);
    putF32(out + 8, f.aglFt);
    putF32(out + 12, f.gLoad);
    putF32(out + 16, f.simTimeSec);
}

void writeWeather(const Weather& w, std::uint8_t (&out)[kWeatherSize]) {
    std::memset(out, 0, sizeof out);
    std::memcpy(out, "KVXW", 4);
    putU16(out + 4, 1);
    std::uint16_t flags = 0;
    if (w.haveConditions) {
        flags |= 1;
        putF32(out + 8, w.windDirDeg);
        putF32(out + 12, w.windSpeedKt);
        putF32(out + 16, w.qnhHpa);
        putF32(out + 20, w.visibilitySm);
        putF32(out + 24, w.oatC);
    }
    if (w.metarText && w.metarText[0] != '\0') {
        flags |= 2;
        putText(out + 28, 8, w.metarStation);
        putText(out + 36, 150, w.metarText);
    }
    putU16(out + 6, flags);
}

void writeIdentity(const Identity& id, std::uint8_t (&out)[kIdentitySize]) {
    std::memset(out, 0, sizeof out);
    std::memcpy(out, "KVXI", 4);
    putU16(out + 4, 1);
    std::uint16_t flags = 0;
    if (id.tailNumber) {
        flags |= 1;
        putText(out + 8, 40, id.tailNumber);
    }
    if (id.icaoType) {
        flags |= 2;
        putText(out + 48, 40, id.icaoType);
    }
    putU16(out + 6, flags);
}

AirportsWriter::AirportsWriter(std::uint16_t flags, float originLat, float originLon) {
    std::memset(buf_, 0, kAirportsHeaderSize);
    std::memcpy(buf_, "KVXA", 4);
    putU16(buf_ + 4, 1);
    putU16(buf_ + 6, flags);
    putF32(buf_ + 8, originLat);
    putF32(buf_ + 12, originLon);
}

bool AirportsWriter::addAirport(const char* ident, float lat, float lon) {
    if (closed_ || runways_ > 0 || size_ + kAirportEntrySize > sizeof buf_) return false;
    std::uint8_t* p = buf_ + size_;
    putText(p, 8, ident);
    putF32(p + 8, lat);
    putF32(p + 12, lon);
    size_ += kAirportEntrySize;
    putU16(buf_ + 16, ++airports_);
    return true;
}

bool AirportsWriter::addRunway(std::uint8_t slot, std::int16_t widthTenths, const char* endA, const char* endB,
                               float aLat, float aLon, float bLat, float bLon) {
    if (closed_ || size_ + kRunwayEntrySize > sizeof buf_) return false;
    std::uint8_t* p = buf_ + size_;
    p[0] = slot;
    p[1] = 0;
    putI16(p + 2, widthTenths);
    putText(p + 4, 4, endA);
    putText(p + 8, 4, endB);
    putF32(p + 12, aLat);
    putF32(p + 16, aLon);
    putF32(p + 20, bLat);
    putF32(p + 24, bLon);
    size_ += kRunwayEntrySize;
    putU16(buf_ + 18, ++runways_);
    return true;
}

void AirportsWriter::finishWithElevation(std::int16_t elevationFt) {
    if (closed_ || size_ + 2 > sizeof buf_) return;
    putI16(buf_ + size_, elevationFt);
    size_ += 2;
    closed_ = true;
}

}  // namespace wire
