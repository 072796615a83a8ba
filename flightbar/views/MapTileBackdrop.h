#pragma once

#include "flightbar/MapProjection.h"

#include <QImage>

class QPainter;

namespace jovra {

class MapTileLayer;

// The raster tiles, composed once into an image somewhat larger than the view and reused
// while the camera only glides and turns: a frame draws that image moved and turned
// rather than every tile again. It is composed again when the view leaves it, the scale
// changes or a tile arrives (invalidate).
class MapTileBackdrop {
public:
    void invalidate() { valid_ = false; }
    // Draws the tiles for the camera over a view of that size.
    void paint(QPainter& p, MapTileLayer& tiles, const MapCamera& camera, double width, double height,
               double pixelRatio);
    // How many times the tiles were drawn afresh.
    int compositions() const { return compositions_; }

private:
    bool covers(const MapCamera& camera, double width, double height, double pixelRatio) const;

    QImage image_;
    MapCamera at_;  // of the image, whose scale follows its height
    double side_ = 0;
    bool valid_ = false;
    int compositions_ = 0;
};

}  // namespace jovra
