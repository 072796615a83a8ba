#include "flightbar/MapTileLoader.h"

#include "sys/dispatch/MainQueue.h"

#include <variant>

namespace jovra {
namespace {
// Short, so that quitting never waits long on a tile in flight.
constexpr double kTimeoutSec = 8;
}  // namespace

MapTileLoader::MapTileLoader(MapTileSource source, std::shared_ptr<account::AccountTransport> transport,
                             std::shared_ptr<MapTileCache> cache, Decode decode)
    : source_(std::move(source)),
      transport_(std::move(transport)),
      cache_(std::move(cache)),
      decode_(std::move(decode)),
      alive_(std::make_shared<Alive>(Alive{this})) {
    // Tiles of templates set before count against the bound from the start.
    if (cache_)
        queue_.async([cache = cache_, stopped = stopped_] {
            if (!stopped->load()) cache->trim();
        });
}

MapTileLoader::~MapTileLoader() {
    // Tiles still queued are skipped, a decode in flight gives up; the queue's destructor
    // waits for it.
    stopped_->store(true);
    alive_.reset();
}

void MapTileLoader::request(const MapTileSource::Key& key) {
    if (!asked_.insert(key).second) return;
    std::weak_ptr<Alive> alive = alive_;
    ++counts_->queued;
    queue_.async([key, alive, url = source_.url(key), transport = transport_, cache = cache_, decode = decode_,
                  counts = counts_, stopped = stopped_] {
        struct Done {
            std::atomic<int>& queued;
            ~Done() { --queued; }
        } done{counts->queued};
        if (stopped->load()) return;
        // The header first: nothing else is decoded, and what is refused is never kept.
        const auto tile = [&](const std::string& bytes) -> std::shared_ptr<const MapTileImage> {
            const auto header = MapTileHeader::accepted(bytes);
            auto image = header && decode ? decode(bytes, *header, *stopped) : nullptr;
            if (!image) ++counts->refused;
            return image;
        };
        std::shared_ptr<const MapTileImage> image;
        if (const auto bytes = cache ? cache->read(key) : std::nullopt) {
            image = tile(*bytes);
            if (image)
                ++counts->fromCache;
            else
                cache->remove(key);  // kept by an older version, or damaged: fetched again
        }
        if (!image && transport) {
            const auto reply = transport->perform({"GET", url, {}, {}, kTimeoutSec});
            const auto* ok = std::get_if<account::HttpReply>(&reply);
            if (ok && ok->status == 200 && !ok->body.empty() && (image = tile(ok->body))) {
                ++counts->fetched;
                if (cache) cache->write(key, ok->body);
            }
        }
        if (!image) {
            ++counts->failed;
            return;
        }
        MainQueue::post([alive, key, image = std::move(image)] {
            if (const auto a = alive.lock(); a && a->loader->onTile) a->loader->onTile(key, image);
        });
    });
}

}  // namespace jovra
