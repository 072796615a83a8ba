#pragma once

namespace jovra::DesktopMotion {

// True when the desktop asks for reduced motion: GNOME's
// org.gnome.desktop.interface enable-animations is off (GSettings), or KDE's
// animation speed is "instant" (kdeglobals). Read at each call, so a change in
// the desktop's settings applies to the next animation.
bool reduced();

}  // namespace jovra::DesktopMotion
