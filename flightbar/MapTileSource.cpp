#include "flightbar/MapTileSource.h"

#include "sys/net/UrlRules.h"
#include "link/Geo.h"
#include "sys/settings/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jovra {
namespace {

// The scheme and host pass the account service's own check: https, plain http only to a
// loopback host, no user info.
bool allowedBase(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    const auto path = url.find('/', scheme + 3);
    return path != std::string::npos && checkedBaseURL(url.substr(0, path)).has_value();
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::optional<MapTileSource> MapTileSource::make(const std::string& urlTemplate, const std::string& attribution) {
    if (!allowedBase(urlTemplate)) return std::nullopt;
    for (const char* part : {"{z}", "{x}", "{y}"})
        if (urlTemplate.find(part) == std::string::npos) return std::nullopt;
    if (urlTemplate.find_first_of(" \r\n\t") != std::string::npos) return std::nullopt;
    return MapTileSource{urlTemplate, attribution};
}

std::optional<MapTileSource> MapTileSource::fromSettings(const UserDefaults& settings) {
    const auto url = settings.readString(kTemplateKey);
    if (!url.found() || url.value.empty()) return std::nullopt;
    return make(url.value, settings.readString(kAttributionKey).valueOr(""));
}

std::string MapTileSource::url(const Key& key) const {
    std::string out = urlTemplate;
    replaceAll(out, "{z}", std::to_string(key.z));
    replaceAll(out, "{x}", std::to_string(key.x));
    replaceAll(out, "{y}", std::to_string(key.y));
    return out;
}

MapTileSource::Key MapTileSource::wrapped(const Key& key) {
    const int n = 1 << std::clamp(key.z, 0, kMaxZoom);
    return {key.z, ((key.x % n) + n) % n, key.y};
}

int MapTileSource::zoomFor(double metresPerPoint, double latitude) {
    const double equator = 2 * std::numbers::pi * geo::kMeanEarthRadiusMetres;
    const double perPixelAtZero = equator * std::cos(std::clamp(latitude, -85.0, 85.0) * geo::kRadiansPerDegree) / 256;
    if (!(metresPerPoint > 0) || !std::isfinite(metresPerPoint)) return 0;
    const double z = std::round(std::log2(perPixelAtZero / metresPerPoint));
    return static_cast<int>(std::clamp(z, 0.0, static_cast<double>(kMaxZoom)));
}

std::vector<MapTileSource::Key> MapTileSource::covering(double minX, double minY, double maxX, double maxY, int z) {
    std::vector<Key> out;
    if (!std::isfinite(minX + minY + maxX + maxY) || z < 0 || z > kMaxZoom) return out;
    const int n = 1 << z;
    const int x0 = static_cast<int>(std::floor(minX * n));
    const int x1 = static_cast<int>(std::floor(maxX * n));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY * n)));
    const int y1 = std::min(n - 1, static_cast<int>(std::floor(maxY * n)));
    if (x1 - x0 >= n + 2 || y1 < y0) return out;
    const double cx = (minX + maxX) / 2 * n, cy = (minY + maxY) / 2 * n;
    std::vector<std::pair<double, Key>> all;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1 && x - x0 < n; ++x)
            all.push_back({std::hypot(x + 0.5 - cx, y + 0.5 - cy), Key{z, x, y}});
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < all.size() && i < kMaxTiles; ++i) out.push_back(all[i].second);
    return out;
}

}  // namespace jovra
