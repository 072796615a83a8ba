#pragma once

#include <variant>

#include "sys/dispatch/ChangeSignal.h"

namespace jovra {

// The notice posted on the main thread just before the Flight Bar hides, to whoever
// listens (the approach replay pauses on it); FlightBarHost posts it.
ChangeSignal<std::monostate>& flightBarWillHide();

}  // namespace jovra
