#pragma once

#include "app/MenuBarText.h"

#include <QIcon>

namespace jovra::AppIcon {

// The desktop's name for the application: desktop entry, icon and AppStream id.
inline constexpr const char* appId = "com.jovra.Desktop";

// The application's icon from the icon theme once installed, else drawn here.
QIcon application();

// The tray icon for a tracking state. Light strokes on a dark halo read on
// light and dark panels alike.
QIcon tray(MenuBarText::Icon kind);

}  // namespace jovra::AppIcon
