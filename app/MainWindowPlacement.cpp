#include "app/MainWindowPlacement.h"

#include <cmath>

namespace jovra::MainWindowPlacement {

namespace G = FlightBarGeometry;

FlightBarGeometry::Rect frame(const G::ScreenMetrics& screen, G::Position position, double width, double height) {
    const G::Rect clear = G::clearOfBar(screen, position, width, height);
    const G::Rect bar = G::frame(screen, true, position);
    const bool apart = clear.x >= bar.x + bar.width || clear.x + clear.width <= bar.x || clear.y >= bar.maxY() ||
                       clear.maxY() <= bar.y;
    if (apart) return clear;
    // No room for both. An oversized window keeps its leading edge and its top, where
    // its title bar and menus are, on screen.
    const G::Rect& v = screen.visibleFrame;
    const double x = std::fmax(v.x, v.x + v.width - width);
    const double y = std::fmin(v.maxY() - height, std::fmax(v.y + (v.height - height) / 2, v.y));
    return {std::round(x), std::round(y), width, height};
}

}  // namespace jovra::MainWindowPlacement
