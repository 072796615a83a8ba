#pragma once

#include "link/DecodeResult.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace jovra {

// The aircraft's registration and type; each, when present, non-empty and trimmed.
struct AircraftIdentity {
    std::optional<std::string> tailNumber;
    std::optional<std::string> icaoType;

    bool operator==(const AircraftIdentity&) const = default;

    static DecodeResult<AircraftIdentity, AircraftIdentityDecodeError> decode(std::span<const std::uint8_t> datagram);
};

}  // namespace jovra
