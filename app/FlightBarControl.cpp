#include "app/FlightBarControl.h"

namespace jovra {

void pinFromMenu(FlightBarControl& bar, bool pinned) {
    bar.model().setPinned(pinned);
    if (pinned) bar.setExpanded(true);
}

void BareFlightBarControl::setHidden(bool hidden) {
    if (hidden == model_.hidden()) return;
    model_.setHidden(hidden);
}

void BareFlightBarControl::setExpanded(bool expanded) {
    if (model_.hidden()) setHidden(false);
    model_.setExpanded(expanded);
}

void BareFlightBarControl::setPosition(FlightBarGeometry::Position position) {
    if (position != model_.position()) model_.setPosition(position);
}

}  // namespace jovra
