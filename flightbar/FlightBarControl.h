#pragma once

#include "flightbar/FlightBarModel.h"

namespace jovra {

// What the tray menu, the hot keys and the application's activation handlers
// ask of the Flight Bar; its controller implements it.
class FlightBarControl {
public:
    virtual ~FlightBarControl() = default;
    virtual FlightBarModel& model() = 0;
    virtual void setHidden(bool hidden) = 0;
    // Expanding or collapsing a hidden bar shows it first.
    virtual void setExpanded(bool expanded) = 0;
    virtual void setPosition(FlightBarGeometry::Position position) = 0;
};

// The menu's "Pin Panel Open": pinning also expands the bar; unpinning only unpins.
void pinFromMenu(FlightBarControl& bar, bool pinned);

}  // namespace jovra
