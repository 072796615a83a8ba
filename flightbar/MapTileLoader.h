#pragma once

#include "account/AccountTransport.h"
#include "flightbar/MapTileCache.h"
#include "flightbar/MapTileHeader.h"
#include "flightbar/MapTileSource.h"
#include "sys/dispatch/SerialQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace jovra {

// A tile decoded and ready to draw; what it holds is the views' business.
struct MapTileImage {
    virtual ~MapTileImage() = default;
};

// Loads a tile source's tiles off the main thread: from the disk cache, else over the
// transport (then into the cache), and decodes them there too. Only an answer whose
// header says PNG or JPEG of a tile's size, at no more cost than such a tile can need,
// is decoded, and only one that decodes is kept in the cache. Each tile arrives through
// onTile on the main queue. A tile is asked for once; a failed one is not asked for
// again in this session, one the caller has let go of (forget) is.
class MapTileLoader {
public:
    struct Counts {
        std::atomic<int> fromCache{0};
        std::atomic<int> fetched{0};
        std::atomic<int> failed{0};
        // Answers or cached files that were no tile (not an image, too large, undecodable).
        std::atomic<int> refused{0};
        // Asked for and not yet done.
        std::atomic<int> queued{0};
    };
    // Runs on the loader's thread; none for bytes that do not decode. It gives up, with
    // none, soon after `stop` turns true (the loader is going).
    using Decode = std::function<std::shared_ptr<const MapTileImage>(const std::string&, const MapTileHeader&,
                                                                     const std::atomic<bool>& stop)>;

    MapTileLoader(MapTileSource source, std::shared_ptr<account::AccountTransport> transport,
                  std::shared_ptr<MapTileCache> cache, Decode decode);
    ~MapTileLoader();
    MapTileLoader(const MapTileLoader&) = delete;
    MapTileLoader& operator=(const MapTileLoader&) = delete;

    // Main thread. Returns at once.
    void request(const MapTileSource::Key& key);
    // Main thread: the tile, no longer held, may be asked for again.
    void forget(const MapTileSource::Key& key) { asked_.erase(key); }

    const MapTileSource& source() const { return source_; }
    const Counts& counts() const { return *counts_; }

    // Main thread: the decoded tile.
    std::function<void(const MapTileSource::Key&, std::shared_ptr<const MapTileImage>)> onTile;

private:
    struct Alive {
        MapTileLoader* loader;
    };

    MapTileSource source_;
    std::shared_ptr<account::AccountTransport> transport_;
    std::shared_ptr<MapTileCache> cache_;
    Decode decode_;
    std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
    std::shared_ptr<Alive> alive_;
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
    std::set<MapTileSource::Key> asked_;
    SerialQueue queue_{"maptiles"};
};

}  // namespace jovra
