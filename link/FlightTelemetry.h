#pragma once

#include <optional>

namespace jovra {

// Flight instruments and position from the plug-in's status datagram.
struct FlightTelemetry {
    float pitchDeg = 0;
    float bankDeg = 0;
    float iasKt = 0;
    float altFt = 0;
    float vsFpm = 0;
    float hdgMagDeg = 0;
    float tasKt = 0;
    float gsKt = 0;
    float latDeg = 0;
    float lonDeg = 0;
    std::optional<float> trackTrueDeg;

    bool operator==(const FlightTelemetry&) const = default;
};

}  // namespace jovra
