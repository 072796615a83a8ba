// A compact index of the simulator's land airports and their runways, read once
// from apt.dat, and the nearest-airport search the reports use. Only what the
// reports need is kept: 20 bytes an airport, 32 a runway.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace apt {

struct Airport {
    char ident[8];  // zero-terminated, at most seven characters
    float lat;
    float lon;
    std::int32_t elevation;  // feet
};
static_assert(sizeof(Airport) == 20);

struct Runway {
    std::int32_t airport;  // index into Index::airports; -1 while parsing
    char endA[4];          // zero-terminated, at most three characters
    char endB[4];
    float aLat, aLon, bLat, bLon;
    float width;  // metres
};
static_assert(sizeof(Runway) == 32);

struct Nearby {
    std::uint32_t airport;
    float distance;  // nautical miles
};
static_assert(sizeof(Nearby) == 8);

// Parses one row of code 100 (land runway). Fails on fewer than 20 fields, another
// row code, or end coordinates that are not finite or not on the globe.
bool parseRunwayRow(std::string_view line, Runway& out);

class Index {
public:
    std::vector<Airport> airports;
    std::vector<Runway> runways;  // one airport's runways are consecutive, in file order

    // Reads apt.dat in one sequential pass. False only when the file cannot be
    // opened or is not a regular file (a FIFO or a device might never end). When cancel becomes true the read stops early and returns true with
    // whatever it has; the caller decides whether to keep it.
    bool read(const char* path, const std::atomic<bool>* cancel = nullptr);

    // Removes airports that never got a position and renumbers the runways.
    void dropUnplaceable();

    // Airports within radiusNm of the point, nearest first (equal distances by
    // index), at most maxCount. Longitude differences are taken the short way
    // round, so airports across the antimeridian are found. out is reused so
    // that a periodic caller does not allocate once it has grown.
    void nearest(double lat, double lon, std::size_t maxCount, double radiusNm, std::vector<Nearby>& out) const;
    std::vector<Nearby> nearest(double lat, double lon, std::size_t maxCount, double radiusNm) const;

    // Index of the first airport whose ident equals the given one, or -1.
    std::int64_t find(std::string_view ident) const;

private:
    struct Builder;
};

}  // namespace apt
