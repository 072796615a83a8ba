#pragma once

#include <optional>
#include <string_view>

// Whether views animate, from what the desktop says: GNOME's enable-animations
// and KDE's animation speed (AnimationDurationFactor, 0 means instant). Motion
// stays on when neither says anything.
namespace jovra::MotionPreference {

struct DesktopSettings {
    std::optional<bool> gnomeEnableAnimations;
    std::optional<double> kdeAnimationDurationFactor;
};

bool reduceMotion(const DesktopSettings& desktop);

// AnimationDurationFactor of the [KDE] group in a kdeglobals file's text; none
// when absent or not a number.
std::optional<double> kdeAnimationDurationFactor(std::string_view kdeglobals);

}  // namespace jovra::MotionPreference
