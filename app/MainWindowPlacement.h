#pragma once

#include "flightbar/FlightBarGeometry.h"

namespace jovra::MainWindowPlacement {

// Where the main window of the given outer size opens: clear of the Flight Bar even
// expanded, where the screen has room for both. Where it has none, at the screen's
// trailing edge, vertically centred: the expanded bar then covers only a strip along
// the window's leading edge, and never the trailing end of its title bar, where the
// window's buttons are.
FlightBarGeometry::Rect frame(const FlightBarGeometry::ScreenMetrics& screen, FlightBarGeometry::Position position,
                              double width, double height);

// Where any of the application's windows, now at `window`, goes as the application shows
// it or changes its size: wholly on the visible area, its buttons within reach, and while
// the bar is open (`barOpen`), clear of it too: where it is, kept on the screen, while the
// expanded bar leaves it uncovered, else where frame() places one of its size, unless the
// bar would cover as much of it there. On the screen comes first.
FlightBarGeometry::Rect keptClear(const FlightBarGeometry::ScreenMetrics& screen, FlightBarGeometry::Position position,
                                  const FlightBarGeometry::Rect& window, bool barOpen);

}  // namespace jovra::MainWindowPlacement
