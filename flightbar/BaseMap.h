#pragma once

#include "sys/dispatch/ChangeSignal.h"
#include "flightbar/BaseMapSource.h"
#include "flightbar/FlightInstruments.h"
#include "sys/dispatch/SerialQueue.h"
#include "ui/style/Palette.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace jovra {

// The base map's dark, muted colours, under every overlay of the maps.
namespace basemapcolours {
inline constexpr Rgb water{0.024, 0.055, 0.094};
inline constexpr Rgb land{0.086, 0.098, 0.11};
inline constexpr Rgb river{0.082, 0.145, 0.22};
inline constexpr Rgb border{0.32, 0.35, 0.4};
inline constexpr double borderOpacity = 0.35;
}  // namespace basemapcolours

// The offline base map: picks the resolution for the scale, turns the source's bins
// into closed areas and lines on the normalised Web-Mercator plane, and keeps the
// decoded bins so that a frame only draws. The source is read on a thread of the
// map's own (files may be slow or never answer); a frame draws what is ready, and
// each bin's arrival is announced on the main queue. Main thread.
class BaseMap {
public:
    using Ring = std::vector<PointF>;
    // One bin ready to draw. areas[L - 1] holds the rings that bound everything of level
    // L or above (land, lake, island in a lake, pond), to be filled even-odd.
    struct Cell {
        std::array<std::vector<Ring>, 4> areas;
        std::vector<Ring> rivers;
        std::vector<Ring> borders;
        int dropped = 0;  // shoreline pieces that did not close into an area
    };

    // What has arrived from the map's thread.
    enum class Arrival { resolutions, bin };

    static constexpr const char* kNotInstalledNotice = "coastline data not installed (package gmt-gshhg-low)";

    explicit BaseMap(std::shared_ptr<BaseMapSource> source, std::size_t cacheLimit = 128);
    ~BaseMap();
    BaseMap(const BaseMap&) = delete;
    BaseMap& operator=(const BaseMap&) = delete;

    // The resolution whose detail matches a scale, before looking at what is installed.
    static BaseMapSource::Resolution resolutionFor(double metresPerPoint);
    // The cells at hand covering a latitude/longitude box (west may exceed east across
    // the antimeridian) at the scale's resolution, or the finest installed below it.
    // The missing ones are asked for and announced through arrived() when ready.
    std::vector<std::shared_ptr<const Cell>> cells(double south, double west, double north, double east,
                                                   double metresPerPoint);
    // Closes one bin's shoreline pieces into areas along the bin's edges.
    static Cell assemble(const BaseMapSource::Bin& bin);

    ChangeSignal<Arrival>& arrived() { return arrived_; }
    // What the map says in place of a base map: set once the source turned out to hold
    // no resolution at all.
    std::optional<std::string> notice() const;
    std::size_t decodedBins() const { return decoded_; }
    // Returns when everything asked of the map's thread so far is done; its arrivals
    // still wait on the main queue. For measurements and tests.
    void drain() { queue_.drain(); }

private:
    using Key = std::pair<int, int>;  // resolution, bin
    using Grids = std::array<std::optional<BaseMapSource::Grid>, 4>;
    struct Alive {
        BaseMap* map;
    };
    std::shared_ptr<const Cell> cached(const Key& key);
    void request(const Key& key);
    void store(const Key& key, std::shared_ptr<const Cell> cell);

    std::shared_ptr<BaseMapSource> source_;
    std::size_t cacheLimit_;
    std::size_t decoded_ = 0;
    std::list<std::pair<Key, std::shared_ptr<const Cell>>> recent_;  // most recent first; none: unreadable
    std::map<Key, decltype(recent_)::iterator> index_;
    std::set<Key> asked_;         // on their way from the map's thread
    std::optional<Grids> grids_;  // none until the source has been looked at
    bool lookedForGrids_ = false;
    ChangeSignal<Arrival> arrived_;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>(Alive{this});
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
    SerialQueue queue_{"basemap"};  // last: it goes first, waiting for a bin in progress
};

}  // namespace jovra
