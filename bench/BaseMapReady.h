// The base map reads its files on a thread of its own and a first frame shows only
// water: pictures and measurements wait until what a view asked for has arrived.
#pragma once

#include "flightbar/views/BaseMapPainter.h"

#include <QApplication>

#include <functional>

namespace jovra {

// Draws (with `draw`), lets the installed base map's thread finish what the drawing
// asked for and delivers it, until nothing more is asked: the resolutions first, then the bins.
inline void awaitBaseMap(const std::function<void()>& draw) {
    const auto map = BaseMapPainter::installed();
    for (int round = 0; round < 3; ++round) {
        draw();
        map->drain();
        QApplication::processEvents();
    }
}

}  // namespace jovra
