#include "flight/BlackBoxState.h"

#include <algorithm>
#include <cmath>

namespace jovra {

BlackBoxState::BlackBoxState(FlightPhase phase, std::optional<double> remaining, bool recorded) {
    if (phase == FlightPhase::complete) {
        kind = recorded ? Kind::recorded : Kind::idle;
        return;
    }
    if (!remaining || !std::isfinite(*remaining)) return;
    kind = Kind::finalising;
    // The phase machine keeps this within a minute; clamp anyway so no value can
    // overflow the conversion.
    remainingSec = static_cast<std::int64_t>(std::clamp(std::ceil(*remaining), -1e15, 1e15));
}

BlackBoxState BlackBoxState::finalising(std::int64_t seconds) {
    BlackBoxState state;
    state.kind = Kind::finalising;
    state.remainingSec = seconds;
    return state;
}

BlackBoxState BlackBoxState::recordedState() {
    BlackBoxState state;
    state.kind = Kind::recorded;
    return state;
}

}  // namespace jovra
