#pragma once

#include "link/DecodeResult.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace jovra {

// Weather at the aircraft as the simulator reports it; values may be non-finite.
struct WeatherConditions {
    double windDirTrueDeg = 0;
    double windSpeedKt = 0;
    double qnhHpa = 0;
    double visibilitySm = 0;
    double oatC = 0;

    bool operator==(const WeatherConditions&) const = default;
};

struct MetarReport {
    std::string station;  // may be empty
    std::string text;     // never empty

    bool operator==(const MetarReport&) const = default;
};

struct WeatherReport {
    std::optional<WeatherConditions> conditions;
    std::optional<MetarReport> metar;

    bool operator==(const WeatherReport&) const = default;

    static DecodeResult<WeatherReport, WeatherDecodeError> decode(std::span<const std::uint8_t> datagram);
};

}  // namespace jovra
