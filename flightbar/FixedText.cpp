#include "flightbar/FixedText.h"

#include "ui/style/ReadoutFormat.h"

#include <charconv>
#include <cmath>

namespace jovra {

std::string fixedText(double value, int decimals, bool plusSign) {
    if (!std::isfinite(value)) return ReadoutFormat::missing;
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return ReadoutFormat::missing;
    std::string text(buffer, result.ptr);
    if (plusSign && text.front() != '-') text.insert(text.begin(), '+');
    return text;
}

}  // namespace jovra
