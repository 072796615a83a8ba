#include "ui/style/MotionPreference.h"

#include <charconv>
#include <cmath>

namespace jovra::MotionPreference {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

bool reduceMotion(const DesktopSettings& desktop) {
    if (desktop.gnomeEnableAnimations == false) return true;
    // KDE's slider ends at "instant", which writes a factor of 0.
    if (desktop.kdeAnimationDurationFactor && *desktop.kdeAnimationDurationFactor <= 0) return true;
    return false;
}

std::optional<double> kdeAnimationDurationFactor(std::string_view text) {
    bool inKdeGroup = false;
    std::optional<double> factor;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inKdeGroup = line == "[KDE]";
            continue;
        }
        const auto eq = line.find('=');
        if (!inKdeGroup || eq == std::string_view::npos || trim(line.substr(0, eq)) != "AnimationDurationFactor")
            continue;
        const std::string_view value = trim(line.substr(eq + 1));
        double parsed = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
        factor = ec == std::errc{} && ptr == value.data() + value.size() && std::isfinite(parsed)
                     ? std::optional<double>(parsed)
                     : std::nullopt;
    }
    return factor;
}

}  // namespace jovra::MotionPreference
