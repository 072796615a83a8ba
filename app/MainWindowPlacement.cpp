#include "app/MainWindowPlacement.h"

namespace jovra::MainWindowPlacement {

namespace G = FlightBarGeometry;

FlightBarGeometry::Rect frame(const G::ScreenMetrics& screen, G::Position position, double width, double height) {
    const G::Rect clear = G::clearOfBar(screen, position, width, height);
    if (G::overlap(clear, G::frame(screen, true, position)) == 0) return clear;
    // No room for both: at the trailing edge, vertically centred.
    const G::Rect& v = screen.visibleFrame;
    return G::onScreen(v, v.x + v.width, v.y + (v.height - height) / 2, width, height);
}

}  // namespace jovra::MainWindowPlacement
