#include "flightbar/FlightBarGeometry.h"

#include <cmath>

namespace jovra::FlightBarGeometry {
namespace {

bool besideNotch(const ScreenMetrics& screen, Position position) {
    return screen.topInset > 0 && screen.notchWidth > 0 && position == Position::besideNotch;
}

}  // namespace

double notchWidth(double frameWidth, double topInset, std::optional<double> leftArea, std::optional<double> rightArea) {
    if (!(topInset > 0) || !leftArea || !rightArea) return 0;
    const double width = frameWidth - *leftArea - *rightArea;
    return width > 0 ? width : 0;
}

Rect frame(const ScreenMetrics& screen, bool expanded, Position position) {
    double width;
    double height;
    double top;
    if (besideNotch(screen, position)) {
        const double collapsedWidth = screen.notchWidth + kBesideNotchExtra;
        width = expanded ? std::fmax(collapsedWidth, kExpandedWidth) : collapsedWidth;
        height = expanded ? kExpandedHeight : screen.topInset;
        top = screen.frame.maxY();
    } else {
        width = expanded ? kExpandedWidth : kCollapsedWidth;
        height = expanded ? kExpandedHeight : kCollapsedHeight;
        top = screen.visibleFrame.maxY() - kGapBelowMenuBar;
    }
    // Centred on the whole screen, not on its visible area.
    return {std::round(screen.frame.midX() - width / 2), top - height, width, height};
}

Placement place(const ScreenMetrics& screen, bool expanded, Position position) {
    Placement p;
    p.screenHasNotch = screen.notchWidth > 0 && screen.topInset > 0;
    p.notched = p.screenHasNotch && position == Position::besideNotch;
    p.notchWidth = p.notched ? screen.notchWidth : 0;
    p.rowHeight = p.notched ? screen.topInset : kCollapsedHeight;
    p.windowLevel = p.notched ? 25 : 3;
    p.shadow = !p.notched;
    p.frame = frame(screen, expanded, position);
    return p;
}

Rect toastFrame(const ScreenMetrics& screen) {
    return {std::round(screen.frame.midX() - kToastWidth / 2),
            screen.visibleFrame.maxY() - kGapBelowMenuBar - kToastHeight, kToastWidth, kToastHeight};
}

}  // namespace jovra::FlightBarGeometry
