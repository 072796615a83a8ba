#pragma once

#include "flightbar/MapProjection.h"
#include "flightbar/MapTileLoader.h"

#include <QImage>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

class QPainter;

namespace jovra {

// The raster tiles of the tile source the user names, drawn over the base map as they
// arrive, with the source's attribution. Only exists while the settings name a source.
class MapTileLayer {
public:
    // None when the settings name no usable tile source; `arrived` repaints the map.
    static std::unique_ptr<MapTileLayer> fromSettings(std::function<void()> arrived);
    // The loader's decoder (on its thread): exactly the header's format and size, within
    // a small budget of processor time, and given up once `stop` is set.
    static std::shared_ptr<const MapTileImage> decode(const std::string& bytes, const MapTileHeader& header,
                                                      const std::atomic<bool>& stop);
    // `stop` aborts a fetch in flight, so that the layer goes at once.
    MapTileLayer(std::unique_ptr<MapTileLoader> loader, std::function<void()> arrived, std::function<void()> stop = {});
    ~MapTileLayer();
    MapTileLayer(const MapTileLayer&) = delete;
    MapTileLayer& operator=(const MapTileLayer&) = delete;

    // Draws the tiles at hand for the view (a coarser level's tile stands in for one on
    // its way) and asks for the missing ones.
    void paint(QPainter& p, const MapProjection& projection, double width, double height);
    const std::string& attribution() const { return loader_->source().attribution; }
    const MapTileLoader& loader() const { return *loader_; }
    // How many tiles the last frame drew.
    int drawnTiles() const { return drawn_; }

private:
    const QImage* image(const MapTileSource::Key& key);

    std::unique_ptr<MapTileLoader> loader_;
    std::function<void()> arrived_;
    std::function<void()> stop_;
    std::list<MapTileSource::Key> recent_;  // most recent first
    std::map<MapTileSource::Key, std::pair<QImage, std::list<MapTileSource::Key>::iterator>> images_;
    int drawn_ = 0;
};

}  // namespace jovra
