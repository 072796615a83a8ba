#pragma once

#include "flightbar/MapTileSource.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace jovra {

// Fetched tiles on disk, one folder per tile source (named by a hash of its template, so
// no text of the setting reaches a path), files named by their numbers only. The bound
// covers every source's folder, those of templates no longer set included: the oldest
// used tiles go first once they all grow past it. Any thread.
class MapTileCache {
public:
    static constexpr std::uintmax_t kDefaultBound = 64u << 20;

    MapTileCache(std::filesystem::path root, const MapTileSource& source, std::uintmax_t boundBytes = kDefaultBound);
    // $XDG_CACHE_HOME/JOVRA Desktop/tiles; none without a home folder.
    static std::optional<std::filesystem::path> standardRoot();

    std::optional<std::string> read(const MapTileSource::Key& key);
    void write(const MapTileSource::Key& key, const std::string& bytes);
    // Forgets a tile that turned out to be unusable.
    void remove(const MapTileSource::Key& key);
    // Removes the least recently used tiles until the whole cache is within its bound.
    void trim();

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path file(const MapTileSource::Key& key) const;

    std::filesystem::path root_;
    std::filesystem::path folder_;
    std::uintmax_t bound_;
    std::mutex mutex_;
    int writesSinceTrim_ = 0;
};

}  // namespace jovra
