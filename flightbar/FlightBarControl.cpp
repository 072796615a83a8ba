#include "flightbar/FlightBarControl.h"

namespace jovra {

void pinFromMenu(FlightBarControl& bar, bool pinned) {
    bar.model().setPinned(pinned);
    if (pinned) bar.setExpanded(true);
}

}  // namespace jovra
