#include "ui/style/ReadoutFormat.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace jovra::ReadoutFormat {
namespace {

// Halves away from zero, done in single precision the way the readouts were
// specified: truncate(value ± 0.49999997). The offset is the float just below
// 0.5, so 0.49999997 itself does not round up while 0.5 does.
std::optional<std::int64_t> roundedWhole(float value) {
    if (!std::isfinite(value)) return std::nullopt;
    const float offset = std::copysign(0.49999997f, value);
    const float shifted = value + offset;
    const float whole = std::trunc(shifted);
    // Far beyond any instrument value, and small enough that ×10 cannot overflow.
    if (std::fabs(whole) >= 1e15f) return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

std::string decimal(std::int64_t n) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string heading(float degrees) {
    auto n = roundedWhole(degrees);
    if (!n) return missing;
    std::int64_t h = *n % 360;
    if (h <= 0) h += 360;  // north prints 360, never 000
    std::string digits = decimal(h);
    return std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

std::string speed(float knots) {
    if (!std::isfinite(knots)) return missing;
    auto n = roundedWhole(std::fmax(knots, 0.0f));
    if (!n) return missing;
    return decimal(*n);
}

std::string altitude(float feet) {
    auto n = roundedWhole(feet);
    if (!n) return missing;
    const bool negative = *n < 0;
    const std::string digits = decimal(negative ? -*n : *n);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return negative ? "-" + grouped : grouped;
}

std::string verticalSpeed(float feetPerMinute) {
    auto tens = roundedWhole(feetPerMinute / 10.0f);
    if (!tens) return missing;
    const std::int64_t n = *tens * 10;
    return n > 0 ? "+" + decimal(n) : decimal(n);
}

std::string pressure(float hectopascals) {
    auto n = roundedWhole(hectopascals);
    if (!n) return missing;
    return "Q" + decimal(*n);
}

std::string temperature(float celsius) {
    auto n = roundedWhole(celsius);
    if (!n) return missing;
    return (*n >= 1 ? "+" + decimal(*n) : decimal(*n)) + "\u00B0C";
}

}  // namespace jovra::ReadoutFormat
