#pragma once

#include "link/AircraftIdentity.h"
#include "link/AirportReport.h"
#include "link/FlightState.h"
#include "link/StatusMessage.h"
#include "link/WeatherReport.h"

#include <cstdint>
#include <string>
#include <vector>

// Runs one decoder on bytes and names the outcome: "ok", "tooShort", "badMagic"
// or "unsupportedVersion N", so tables of cases read as text.
namespace decode_outcome {

template <class Error>
std::string describe(const Error& e) {
    using jovra::DecodeFailure;
    switch (e.kind) {
    case DecodeFailure::tooShort: return "tooShort";
    case DecodeFailure::badMagic: return "badMagic";
    case DecodeFailure::unsupportedVersion: return "unsupportedVersion " + std::to_string(e.version);
    }
    return "?";
}

inline std::string describe(jovra::StatusDecodeError e) {
    return e == jovra::StatusDecodeError::tooShort ? "tooShort" : "badMagic";
}

template <class T>
std::string outcome(const std::vector<std::uint8_t>& bytes) {
    const auto result = T::decode(bytes);
    return result ? "ok" : describe(result.error());
}

enum class Kind { status, flightState, airports, weather, identity };

inline std::string outcome(Kind kind, const std::vector<std::uint8_t>& bytes) {
    switch (kind) {
    case Kind::status: return outcome<jovra::StatusMessage>(bytes);
    case Kind::flightState: return outcome<jovra::FlightState>(bytes);
    case Kind::airports: return outcome<jovra::AirportReport>(bytes);
    case Kind::weather: return outcome<jovra::WeatherReport>(bytes);
    case Kind::identity: return outcome<jovra::AircraftIdentity>(bytes);
    }
    return "?";
}

}  // namespace decode_outcome
