#pragma once

#include <string>

// Instrument readout texts. Every formatter prints "—" for a value that is not
// finite or too large to round to a 64-bit integer, instead of converting it.
namespace jovra::ReadoutFormat {

inline constexpr const char* missing = "\u2014";

std::string heading(float degrees);
std::string speed(float knots);
std::string altitude(float feet);
std::string verticalSpeed(float feetPerMinute);
std::string pressure(float hectopascals);
std::string temperature(float celsius);

}  // namespace jovra::ReadoutFormat
