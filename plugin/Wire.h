// Byte layouts of the datagrams exchanged with the application: what the plug-in
// reads (pose, query) and what it writes (status, flight state, airports, weather,
// identity). Every field is little-endian; nothing here touches a socket or the
// simulator, so the layouts can be checked byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace wire {

inline constexpr std::size_t kPoseSize = 48;
inline constexpr std::size_t kQuerySize = 14;
inline constexpr std::size_t kStatusSize = 80;
inline constexpr std::size_t kFlightStateSize = 20;
inline constexpr std::size_t kAirportsHeaderSize = 20;
inline constexpr std::size_t kAirportEntrySize = 16;
inline constexpr std::size_t kRunwayEntrySize = 28;
inline constexpr std::size_t kWeatherSize = 186;
inline constexpr std::size_t kIdentitySize = 88;

inline constexpr std::uint16_t kPoseVersion = 4;
inline constexpr std::uint16_t kStatusVersion = 4;

// Largest datagram the plug-in writes: a full airports report (44 airports,
// 24 runways) or a detail reply with its trailing elevation.
inline constexpr std::size_t kMaxAirportsSize =
    kAirportsHeaderSize + 44 * kAirportEntrySize + 24 * kRunwayEntrySize + 2;

inline void putU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void putU64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void putI16(std::uint8_t* p, std::int16_t v) { putU16(p, static_cast<std::uint16_t>(v)); }
inline void putI32(std::uint8_t* p, std::int32_t v) { putU32(p, static_cast<std::uint32_t>(v)); }
inline void putF32(std::uint8_t* p, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    putU32(p, bits);
}
inline void putF64(std::uint8_t* p, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    putU64(p, bits);
}
inline std::uint16_t getU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t getU32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
inline std::uint64_t getU64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
inline float getF32(const std::uint8_t* p) {
    std::uint32_t bits = getU32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
inline double getF64(const std::uint8_t* p) {
    std::uint64_t bits = getU64(p);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
// Writes at most width-1 bytes of text and zero-fills the rest of the field.
void putText(std::uint8_t* p, std::size_t width, const char* text);

inline bool hasMagic(const std::uint8_t* p, std::size_t len, const char (&magic)[5]) {
    return len >= 4 && std::memcmp(p, magic, 4) == 0;
}

// ---- from the application ---------------------------------------------------

struct Pose {
    bool tracked = false;
    std::uint32_t seq = 0;
    double sendTime = 0;
    float x = 0, y = 0, z = 0, yaw = 0, pitch = 0, roll = 0;
};

enum class PoseCheck { ok, wrongProtocol, nonFinite };

// Judges a datagram that carries the pose magic: it must be exactly 48 bytes of
// version 4, and every number in it finite.
PoseCheck checkPose(const std::uint8_t* data, std::size_t len);
// Reads the fields of a datagram that passed checkPose.
Pose readPose(const std::uint8_t* data);

struct Query {
    std::uint16_t version = 0;
    char ident[8] = {};  // always zero-terminated
};

// A query is exactly 14 bytes with the query magic; the ident's last byte is
// forced to zero so that it is always a terminated string.
bool readQuery(const std::uint8_t* data, std::size_t len, Query& out);

// ---- to the application -----------------------------------------------------

struct Status {
    std::uint16_t flags = 0;  // bit 0 receiving, bit 1 view OK, bit 2 bad protocol
    float blend = 0;
    std::int32_t viewType = 0;
    std::uint16_t dataFlags = 0;        // bit 0 telemetry, bit 1 track
    float telemetry[10] = {};           // pitch, bank, ias, alt, vs, hdg, tas, gs, lat, lon
    std::uint8_t echoSendTime[8] = {};  // bytes 16-23 of the last accepted pose, as received
    std::uint32_t echoSeq = 0;
    std::uint32_t drained = 0;
    float trackDeg = 0;
};
void writeStatus(const Status& s, std::uint8_t (&out)[kStatusSize]);

struct FlightStateFields {
    std::uint16_t flags = 0;
    float aglFt = 0, gLoad = 0, simTimeSec = 0;
};
void writeFlightState(const FlightStateFields& f, std::uint8_t (&out)[kFlightStateSize]);

struct Weather {
    bool haveConditions = false;
    float windDirDeg = 0, windSpeedKt = 0, qnhHpa = 0, visibilitySm = 0, oatC = 0;
    const char* metarStation = nullptr;  // both set, text non-empty, when a METAR is present
    const char* metarText = nullptr;
};
void writeWeather(const Weather& w, std::uint8_t (&out)[kWeatherSize]);

struct Identity {
    const char* tailNumber = nullptr;  // null: not available
    const char* icaoType = nullptr;
};
void writeIdentity(const Identity& id, std::uint8_t (&out)[kIdentitySize]);

// Builds an airports datagram in a fixed buffer: header, then airports, then
// runways, then (detail reply only) the elevation. Entries out of that order or
// beyond the buffer's capacity are refused, never written past its end.
class AirportsWriter {
public:
    AirportsWriter(std::uint16_t flags, float originLat, float originLon);
    bool addAirport(const char* ident, float lat, float lon);
    bool addRunway(std::uint8_t slot, std::int16_t widthTenths, const char* endA, const char* endB, float aLat,
                   float aLon, float bLat, float bLon);
    // Appends the detail reply's trailing field elevation.
    void finishWithElevation(std::int16_t elevationFt);
    const std::uint8_t* data() const { return buf_; }
    std::size_t size() const { return size_; }
    std::uint16_t airportCount() const { return airports_; }
    std::uint16_t runwayCount() const { return runways_; }

private:
    std::uint8_t buf_[kMaxAirportsSize];
    std::size_t size_ = kAirportsHeaderSize;
    std::uint16_t airports_ = 0;
    std::uint16_t runways_ = 0;
    bool closed_ = false;
};

}  // namespace wire
