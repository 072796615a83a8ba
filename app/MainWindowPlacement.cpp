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

G::Rect keptClear(const G::ScreenMetrics& screen, G::Position position, const G::Rect& window, bool barOpen) {
    const G::Rect onScreen = G::onScreen(screen.visibleFrame, window.x, window.y, window.width, window.height);
    if (!barOpen) return onScreen;
    const G::Rect bar = G::frame(screen, true, position);
    const double covered = G::overlap(onScreen, bar);
    if (covered == 0) return onScreen;
    const G::Rect placed = frame(screen, position, window.width, window.height);
    return G::overlap(placed, bar) < covered ? placed : onScreen;
}

}  // namespace jovra::MainWindowPlacement
