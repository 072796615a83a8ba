#pragma once

#include "link/DecodeResult.h"
#include "link/FlightTelemetry.h"

#include <cstdint>
#include <optional>
#include <span>

namespace jovra {

// The plug-in's per-frame status: what it receives, its view blend, the pose echo
// for the end-to-end time and, when sent and valid, flight telemetry.
struct StatusMessage {
    std::uint16_t protocolVersion = 0;
    bool receiving = false;
    bool viewOK = false;
    bool peerReportsBadProtocol = false;
    float blend = 0;
    std::optional<FlightTelemetry> telemetry;
    double appliedSendTime = 0;
    std::uint32_t appliedSeq = 0;
    std::uint32_t drainedLastFrame = 0;

    bool operator==(const StatusMessage&) const = default;

    // Any version decodes; older versions carry fewer fields.
    static DecodeResult<StatusMessage, StatusDecodeError> decode(std::span<const std::uint8_t> datagram);
};

}  // namespace jovra
