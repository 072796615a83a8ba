#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jovra {

class UserDefaults;

// A raster tile source the user names: a Web-Mercator {z}/{x}/{y} URL template and the
// attribution the source requires. Nothing is built in; without the setting the maps
// fetch nothing.
struct MapTileSource {
    struct Key {
        int z = 0, x = 0, y = 0;
        auto operator<=>(const Key&) const = default;
    };

    static constexpr const char* kTemplateKey = "mapTileURLTemplate";
    static constexpr const char* kAttributionKey = "mapTileAttribution";
    static constexpr int kMaxZoom = 19;
    static constexpr std::size_t kMaxTiles = 48;

    std::string urlTemplate;
    std::string attribution;

    // None for a template that is not https (plain http only to a loopback host) or lacks
    // one of {z}, {x}, {y}.
    static std::optional<MapTileSource> make(const std::string& urlTemplate, const std::string& attribution);
    static std::optional<MapTileSource> fromSettings(const UserDefaults& settings);

    std::string url(const Key& key) const;
    static Key wrapped(const Key& key);
    // The tile level whose pixels are closest to the view's metres per point.
    static int zoomFor(double metresPerPoint, double latitude);
    // The tiles over a box of the normalised plane, nearest the box's centre first, at
    // most kMaxTiles. Their x is where they lie, beyond 0…2^z - 1 across the antimeridian:
    // wrapped() names the tile to load.
    static std::vector<Key> covering(double minX, double minY, double maxX, double maxY, int z);
};

}  // namespace jovra
