#pragma once

#include <cstdint>
#include <optional>

#include "flight/FlightPhaseMachine.h"

namespace jovra {

// What the Flight Bar's black-box chip says: counting down the standstill that ends a
// flight, idle, or the flight just recorded.
struct BlackBoxState {
    enum class Kind { finalising, idle, recorded };
    Kind kind = Kind::idle;
    std::int64_t remainingSec = 0;  // whole seconds, finalising only

    BlackBoxState() = default;
    // From the recorder's phase, its seconds to completion and whether the last
    // completed flight was stored.
    BlackBoxState(FlightPhase phase, std::optional<double> remaining, bool recorded);

    static BlackBoxState finalising(std::int64_t seconds);
    static BlackBoxState idle() { return {}; }
    static BlackBoxState recordedState();

    friend bool operator==(const BlackBoxState&, const BlackBoxState&) = default;
};

}  // namespace jovra
