#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace jovra {

// Wall-clock dates in stored flights: "YYYY-MM-DDTHH:MM:SSZ". Both directions work
// on the civil calendar directly, so neither the process's TZ nor its locale matter.
using WallDate = std::chrono::system_clock::time_point;

// UTC text with whole seconds; a fraction is dropped (rounded down, also before 1970).
std::string formatInternetDate(WallDate date);

// Accepts "YYYY-MM-DDTHH:MM:SS" followed by "Z" or a "+HH:MM"/"-HH:MM" offset; no
// fraction of a second. Anything else, an impossible calendar date, or a date the
// clock cannot represent gives nothing.
std::optional<WallDate> parseInternetDate(std::string_view text);

}  // namespace jovra
