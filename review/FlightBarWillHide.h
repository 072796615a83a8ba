#pragma once

#include <variant>

#include "app/ChangeSignal.h"

namespace jovra {

// The notice posted on the main thread just before the Flight Bar hides, to whoever
// listens (the approach replay pauses on it). The bar's host posts it with notify({}).
ChangeSignal<std::monostate>& flightBarWillHide();

}  // namespace jovra
