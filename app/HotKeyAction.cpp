#include "app/HotKeyAction.h"

#include "app/AppModel.h"
#include "flightbar/FlightBarControl.h"

namespace jovra {

void performHotKey(HotKey key, AppModel& model, FlightBarControl& bar) {
    switch (key) {
    case HotKey::center: model.centerView(); break;
    case HotKey::pause: model.togglePause(); break;
    case HotKey::flightBar: bar.setHidden(!bar.model().hidden()); break;
    case HotKey::expand: bar.setExpanded(!bar.model().expanded()); break;
    }
}

}  // namespace jovra
