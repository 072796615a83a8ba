#pragma once

#include "flightbar/FlightBarModel.h"

#include <optional>

namespace jovra::FlightBarGeometry {

// Screen rectangles with the origin at the bottom left and y growing upwards, in
// points; the Qt layer flips them into its top-left coordinates.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double midX() const { return x + width / 2; }
    double maxY() const { return y + height; }
    bool contains(double px, double py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
    bool operator==(const Rect&) const = default;
};

struct ScreenMetrics {
    Rect frame;
    Rect visibleFrame;
    double topInset = 0;
    double notchWidth = 0;
};

// A window's frame at (x, y) kept on the visible area, rounded to whole points; an
// oversized window keeps its top left corner there, where its title bar and menus are.
Rect onScreen(const Rect& visible, double x, double y, double width, double height);
// The area two rectangles share; 0 when they only touch or lie apart.
double overlap(const Rect& a, const Rect& b);

// The notch width from a screen's frame and the widths of the areas left and right
// of its camera housing; 0 without a top inset, side areas, or when they overfill.
double notchWidth(double frameWidth, double topInset, std::optional<double> leftArea, std::optional<double> rightArea);

// What a layout publishes to the model and applies to the window.
struct Placement {
    bool screenHasNotch = false;
    bool notched = false;
    double notchWidth = 0;
    double rowHeight = 36;
    int windowLevel = 3;  // 25 beside the notch, floating otherwise
    bool shadow = true;
    Rect frame;
    bool operator==(const Placement&) const = default;
};

inline constexpr double kCollapsedWidth = 560;
inline constexpr double kExpandedWidth = 640;
inline constexpr double kCollapsedHeight = 36;
inline constexpr double kExpandedHeight = 400;
inline constexpr double kBesideNotchExtra = 444;
inline constexpr double kGapBelowMenuBar = 8;
inline constexpr double kToastWidth = 220;
inline constexpr double kToastHeight = 28;
inline constexpr double kWindowGap = 8;

Rect frame(const ScreenMetrics& screen, bool expanded, Position position);
Placement place(const ScreenMetrics& screen, bool expanded, Position position);
// The "Flight Bar hidden" toast, centred under the menu bar.
Rect toastFrame(const ScreenMetrics& screen);

// Where a window of the given outer size opens so the bar, even expanded (it
// expands under the pointer and may be pinned so), leaves it uncovered: below
// or beside the bar's area, centred in the space left. On a screen without room
// for both it goes to the edge where the bar covers least of it.
Rect clearOfBar(const ScreenMetrics& screen, Position position, double width, double height);

// The status row: padded at both ends, the application mark and up to two chips at
// its left, the buttons at its right; beside a notch the two sides part round it.
inline constexpr double kRowPadding = 10;
inline constexpr double kRowSpacing = 6;
inline constexpr double kMarkSize = 18;

// A chip's width around a label `labelWidth` wide, with the chevron of one that opens something.
double chipWidth(double labelWidth, bool chevron);
// The width a chip `width` wide leaves for its label; a longer label is shortened to it.
double chipLabelWidth(double width, bool chevron);

// A chip's place along the row, from the row's left edge.
struct ChipSpan {
    double x = 0;
    double width = 0;
    bool operator==(const ChipSpan&) const = default;
};
struct ChipRow {
    std::optional<ChipSpan> status;
    ChipSpan second;
    bool operator==(const ChipRow&) const = default;
};

// The chips of a row `rowWidth` wide whose first button starts at `buttonsX`, from the
// widths their labels ask for (no status chip: absent). Each keeps its whole width while
// both end a spacing before that button and, beside a notch, before the notch. Else they
// take the row up to there: a chip narrower than half of the room keeps its width and
// the other takes the rest, else each takes half.
ChipRow chipRow(double rowWidth, double notchWidth, double buttonsX, std::optional<double> statusWidth,
                double secondWidth);

}  // namespace jovra::FlightBarGeometry
