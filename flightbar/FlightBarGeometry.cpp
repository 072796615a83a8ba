#include "flightbar/FlightBarGeometry.h"

#include <algorithm>
#include <cmath>

namespace jovra::FlightBarGeometry {
namespace {

bool besideNotch(const ScreenMetrics& screen, Position position) {
    return screen.topInset > 0 && screen.notchWidth > 0 && position == Position::besideNotch;
}

}  // namespace

Rect onScreen(const Rect& visible, double x, double y, double width, double height) {
    x = std::fmax(visible.x, std::fmin(x, visible.x + visible.width - width));
    y = std::fmin(visible.maxY() - height, std::fmax(y, visible.y));
    return {std::round(x), std::round(y), width, height};
}

double overlap(const Rect& a, const Rect& b) {
    const double w = std::fmin(a.x + a.width, b.x + b.width) - std::fmax(a.x, b.x);
    const double h = std::fmin(a.maxY(), b.maxY()) - std::fmax(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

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

Rect clearOfBar(const ScreenMetrics& screen, Position position, double width, double height) {
    const Rect bar = frame(screen, true, position);
    const Rect& v = screen.visibleFrame;
    const double middleY = v.y + (v.height - height) / 2;
    const double belowTop = bar.y - kWindowGap;
    const double leftEnd = bar.x - kWindowGap;
    const double rightStart = bar.x + bar.width + kWindowGap;
    if (belowTop - v.y >= height)
        return onScreen(v, v.x + (v.width - width) / 2, v.y + (belowTop - v.y - height) / 2, width, height);
    if (leftEnd - v.x >= width) return onScreen(v, v.x + (leftEnd - v.x - width) / 2, middleY, width, height);
    if (v.x + v.width - rightStart >= width)
        return onScreen(v, rightStart + (v.x + v.width - rightStart - width) / 2, middleY, width, height);
    // No room for both: at the left or right edge, or at the bottom.
    Rect best;
    double least = -1;
    for (const Rect& r : {onScreen(v, v.x, middleY, width, height), onScreen(v, v.x + v.width, middleY, width, height),
                          onScreen(v, v.x + (v.width - width) / 2, v.y, width, height)}) {
        const double covered = overlap(r, bar);
        if (least < 0 || covered < least) {
            best = r;
            least = covered;
        }
    }
    return best;
}

namespace {
// Dot, the space after it and the padding at both ends; a chevron and its space.
constexpr double kChipChrome = 9 + 7 + 6 + 9;
constexpr double kChevronWidth = 6 + 7;
}  // namespace

double chipWidth(double labelWidth, bool chevron) { return kChipChrome + labelWidth + (chevron ? kChevronWidth : 0); }

double chipLabelWidth(double width, bool chevron) {
    return std::fmax(0, width - kChipChrome - (chevron ? kChevronWidth : 0));
}

ChipRow chipRow(double rowWidth, double notchWidth, double buttonsX, std::optional<double> statusWidth,
                double secondWidth) {
    double end = buttonsX - kRowSpacing;
    // The notch hides whatever is drawn there.
    if (notchWidth > 0) end = std::fmin(end, kRowPadding + (rowWidth - 2 * kRowPadding - notchWidth) / 2);
    const double first = kRowPadding + kMarkSize + kRowSpacing;
    const double room = std::fmax(0, end - first - (statusWidth ? kRowSpacing : 0));
    if (!statusWidth) return {std::nullopt, {first, std::fmin(secondWidth, room)}};
    double status = *statusWidth;
    double second = secondWidth;
    if (status + second > room) {
        const double share = room / 2;
        if (status <= share)
            second = room - status;
        else if (second <= share)
            status = room - second;
        else
            status = second = share;
    }
    return {ChipSpan{first, status}, {first + status + kRowSpacing, second}};
}

}  // namespace jovra::FlightBarGeometry
