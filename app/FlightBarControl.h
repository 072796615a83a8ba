#pragma once

#include "flightbar/FlightBarModel.h"

namespace jovra {

// What the tray menu, the hot keys and the application's activation handlers
// ask of the Flight Bar. The bar's controller implements it once the floating
// panel exists; until then BareFlightBarControl keeps the model's state.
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

// The bar's state without a panel: the rules of hiding and expanding applied to
// the model alone.
class BareFlightBarControl final : public FlightBarControl {
public:
    explicit BareFlightBarControl(FlightBarModel& model) : model_(model) {}
    FlightBarModel& model() override { return model_; }
    void setHidden(bool hidden) override;
    void setExpanded(bool expanded) override;
    void setPosition(FlightBarGeometry::Position position) override;

private:
    FlightBarModel& model_;
};

}  // namespace jovra
