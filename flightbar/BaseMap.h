#pragma once

#include "flightbar/BaseMapSource.h"
#include "flightbar/FlightInstruments.h"
#include "ui/style/Palette.h"

#include <array>
#include <cstddef>
#include <list>
#include <map>
#include <memory>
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
// decoded bins so that a frame only draws. Main thread.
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

    explicit BaseMap(std::shared_ptr<BaseMapSource> source, std::size_t cacheLimit = 128);

    // The resolution whose detail matches a scale, before looking at what is installed.
    static BaseMapSource::Resolution resolutionFor(double metresPerPoint);
    // The cells covering a latitude/longitude box (west may exceed east across the
    // antimeridian) at the scale's resolution, or the finest installed below it.
    std::vector<std::shared_ptr<const Cell>> cells(double south, double west, double north, double east,
                                                   double metresPerPoint);
    // Closes one bin's shoreline pieces into areas along the bin's edges.
    static Cell assemble(const BaseMapSource::Bin& bin);

    std::size_t decodedBins() const { return decoded_; }

private:
    using Key = std::pair<int, int>;  // resolution, bin
    std::shared_ptr<const Cell> cell(BaseMapSource::Resolution resolution, int index);

    std::shared_ptr<BaseMapSource> source_;
    std::size_t cacheLimit_;
    std::size_t decoded_ = 0;
    std::list<std::pair<Key, std::shared_ptr<const Cell>>> recent_;  // most recent first
    std::map<Key, decltype(recent_)::iterator> index_;
    std::map<int, std::optional<BaseMapSource::Grid>> grids_;
};

}  // namespace jovra
