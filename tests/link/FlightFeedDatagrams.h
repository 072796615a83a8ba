#pragma once

// Builds the plug-in's datagrams byte by byte (little-endian, zero-filled) so the
// flight feed's tests can say exactly what arrived.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace jovra::testdata {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
inline void putF32(Bytes& b, std::size_t at, float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    put32(b, at, u);
}
inline void putText(Bytes& b, std::size_t at, const std::string& s) { std::memcpy(&b[at], s.data(), s.size()); }

inline Bytes header(const char* magic, std::size_t length, std::uint16_t version, std::uint16_t flags) {
    Bytes b(length, 0);
    std::memcpy(b.data(), magic, 4);
    put16(b, 4, version);
    put16(b, 6, flags);
    return b;
}

struct Fix {
    float lat = 47.0f;
    float lon = 8.0f;
    float gsKt = 120.0f;
    std::optional<float> track = 90.0f;
    float altFt = 3000.0f;
};

// A version-4 status datagram with telemetry.
inline Bytes status(const Fix& f) {
    Bytes b = header("KVXS", 80, 4, 0x3);
    put16(b, 16, f.track ? 0x3 : 0x1);
    const float values[10] = {2.0f, -1.0f, 110.0f, f.altFt, -500.0f, 88.0f, 125.0f, f.gsKt, f.lat, f.lon};
    for (int i = 0; i < 10; ++i) putF32(b, 20 + 4 * i, values[i]);
    if (f.track) putF32(b, 76, *f.track);
    return b;
}

// A status datagram without telemetry.
inline Bytes bareStatus() { return header("KVXS", 80, 4, 0x3); }

inline Bytes flightState(bool onGround, float simTimeSec) {
    Bytes b = header("KVXF", 20, 1, std::uint16_t(0x1 | (onGround ? 0x2 : 0) | 0x4 | 0x8 | 0x10 | 0x20));
    putF32(b, 8, onGround ? 0.0f : 1500.0f);
    putF32(b, 12, 1.0f);
    putF32(b, 16, simTimeSec);
    return b;
}

struct Airport {
    std::string id;
    float lat, lon;
};
struct Runway {
    std::uint8_t slot;
    float aLat, aLon, bLat, bLon;
};

inline Bytes airports(const std::vector<Airport>& sites, const std::vector<Runway>& runways, bool detail = false,
                      float originLat = 47.0f, float originLon = 8.0f) {
    const std::size_t n = sites.size(), r = runways.size();
    Bytes b = header("KVXA", 20 + 16 * n + 28 * r + (detail ? 2 : 0), 1, detail ? 0x7 : 0x3);
    putF32(b, 8, originLat);
    putF32(b, 12, originLon);
    put16(b, 16, std::uint16_t(n));
    put16(b, 18, std::uint16_t(r));
    for (std::size_t i = 0; i < n; ++i) {
        putText(b, 20 + 16 * i, sites[i].id);
        putF32(b, 20 + 16 * i + 8, sites[i].lat);
        putF32(b, 20 + 16 * i + 12, sites[i].lon);
    }
    for (std::size_t j = 0; j < r; ++j) {
        const std::size_t at = 20 + 16 * n + 28 * j;
        b[at] = runways[j].slot;
        put16(b, at + 2, 450);
        putText(b, at + 4, "09");
        putText(b, at + 8, "27");
        putF32(b, at + 12, runways[j].aLat);
        putF32(b, at + 16, runways[j].aLon);
        putF32(b, at + 20, runways[j].bLat);
        putF32(b, at + 24, runways[j].bLon);
    }
    if (detail) put16(b, 20 + 16 * n + 28 * r, 1416);
    return b;
}

// One airport's detail reply with a single runway.
inline Bytes detailReply(const std::string& id, float lat = 47.4f, float lon = 8.5f) {
    return airports({{id, lat, lon}}, {{0, lat, lon - 0.01f, lat, lon + 0.01f}}, true, lat, lon);
}

inline Bytes weather(float windDir, float windKt, const std::string& metar = {}) {
    Bytes b = header("KVXW", 186, 1, std::uint16_t(0x1 | (metar.empty() ? 0 : 0x2)));
    const float values[5] = {windDir, windKt, 1013.0f, 10.0f, 15.0f};
    for (int i = 0; i < 5; ++i) putF32(b, 8 + 4 * i, values[i]);
    if (!metar.empty()) {
        putText(b, 28, "LSZH");
        putText(b, 36, metar);
    }
    return b;
}

inline Bytes identity(const std::string& tail, const std::string& type) {
    Bytes b = header("KVXI", 88, 1, 0x3);
    putText(b, 8, tail);
    putText(b, 48, type);
    return b;
}

}  // namespace jovra::testdata
