#pragma once

#include <cstdint>

namespace jovra {

// What the bar itself reads of the Pilot Review's summary: the flight recorder's
// black box, counting down the standstill that ends a flight, idle, or just recorded.
struct BlackBoxStatus {
    enum class Kind { finalising, idle, recorded };
    Kind kind = Kind::idle;
    std::int64_t remainingSec = 0;  // finalising only
    bool operator==(const BlackBoxStatus&) const = default;
};

}  // namespace jovra
