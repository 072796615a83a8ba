#pragma once

#include <cstdint>
#include <utility>
#include <variant>

namespace jovra {

// A decoder's outcome: the whole value, or exactly one error, never a part.
template <class T, class E>
class DecodeResult {
public:
    DecodeResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    DecodeResult(E error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const { return std::get<0>(v_); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    // Only when !ok().
    const E& error() const { return std::get<1>(v_); }

    bool operator==(const DecodeResult&) const = default;

private:
    std::variant<T, E> v_;
};

enum class StatusDecodeError { tooShort, badMagic };

enum class DecodeFailure { unsupportedVersion, tooShort, badMagic };

// The error of a decoder that accepts only some versions; `version` is the one
// received when the kind is unsupportedVersion, else 0. The tag keeps each
// decoder's error its own type.
template <class Tag>
struct VersionedDecodeError {
    DecodeFailure kind = DecodeFailure::tooShort;
    std::uint16_t version = 0;

    static VersionedDecodeError tooShort() { return {DecodeFailure::tooShort, 0}; }
    static VersionedDecodeError badMagic() { return {DecodeFailure::badMagic, 0}; }
    static VersionedDecodeError unsupportedVersion(std::uint16_t v) { return {DecodeFailure::unsupportedVersion, v}; }

    bool operator==(const VersionedDecodeError&) const = default;
};

using FlightStateDecodeError = VersionedDecodeError<struct FlightStateDecodeTag>;
using AirportDecodeError = VersionedDecodeError<struct AirportDecodeTag>;
using WeatherDecodeError = VersionedDecodeError<struct WeatherDecodeTag>;
using AircraftIdentityDecodeError = VersionedDecodeError<struct AircraftIdentityDecodeTag>;

}  // namespace jovra
