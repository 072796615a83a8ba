#include "flightbar/MapTileLoader.h"

#include "sys/dispatch/MainQueue.h"

#include <variant>

namespace jovra {
namespace {
// Short, so that quitting never waits long on a tile in flight.
constexpr double kTimeoutSec = 8;
}  // namespace

MapTileLoader::MapTileLoader(MapTileSource source, std::shared_ptr<account::AccountTransport> transport,
                             std::shared_ptr<MapTileCache> cache)
    : source_(std::move(source)),
      transport_(std::move(transport)),
      cache_(std::move(cache)),
      alive_(std::make_shared<Alive>(Alive{this})) {}

MapTileLoader::~MapTileLoader() {
    // Tiles still queued are skipped; the queue's destructor waits for the one in flight.
    stopped_->store(true);
    alive_.reset();
}

void MapTileLoader::request(const MapTileSource::Key& key) {
    if (!asked_.insert(key).second) return;
    std::weak_ptr<Alive> alive = alive_;
    ++counts_->queued;
    queue_.async([key, alive, url = source_.url(key), transport = transport_, cache = cache_, counts = counts_,
                  stopped = stopped_] {
        struct Done {
            std::atomic<int>& queued;
            ~Done() { --queued; }
        } done{counts->queued};
        if (stopped->load()) return;
        std::optional<std::string> bytes = cache ? cache->read(key) : std::nullopt;
        if (bytes) {
            ++counts->fromCache;
        } else if (transport) {
            const auto reply = transport->perform({"GET", url, {}, {}, kTimeoutSec});
            const auto* ok = std::get_if<account::HttpReply>(&reply);
            if (ok && ok->status == 200 && !ok->body.empty()) {
                bytes = ok->body;
                ++counts->fetched;
                if (cache) cache->write(key, *bytes);
            }
        }
        if (!bytes) {
            ++counts->failed;
            return;
        }
        MainQueue::post([alive, key, tile = std::move(*bytes)] {
            if (const auto a = alive.lock(); a && a->loader->onTile) a->loader->onTile(key, tile);
        });
    });
}

}  // namespace jovra
