#pragma once

#include "app/HotKey.h"

namespace jovra {

class AppModel;
class FlightBarControl;

// What each global shortcut does; runs on the main thread.
void performHotKey(HotKey key, AppModel& model, FlightBarControl& bar);

}  // namespace jovra
