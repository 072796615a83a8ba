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

}  // namespace jovra::MainWindowPlacement
