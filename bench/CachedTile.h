#pragma once

#include "flightbar/MapTileCache.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace jovra {

// Puts a drawn tile into the cache as a tile server's PNG answer, so a bench or the
// gallery shows tiles without a server.
inline void cacheAsPng(MapTileCache& cache, const MapTileSource::Key& key, const QImage& tile) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    cache.write(key, bytes.toStdString());
}

}  // namespace jovra
