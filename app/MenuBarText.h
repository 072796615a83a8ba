#pragma once

#include "app/AppState.h"

#include <string>

// Titles, check marks and enabled states of the tray menu, its icon and the
// main window's menu bar, which holds the same commands.
namespace jovra::MenuBarText {

enum class Icon { viewfinder, pauseCircle, viewfinderCircleFill, viewfinderCircle };

struct Item {
    std::string title;
    bool enabled = true;
    bool operator==(const Item&) const = default;
};

Icon icon(const AppState& state);
std::string statusLine(const AppState& state);

Item startStop(const AppState& state);
Item centerView(const AppState& state);
Item pauseResume(const AppState& state);
std::string accountTitle(bool hasAccountRecord);

inline constexpr const char* showFlightBar = "Show Flight Bar  (Ctrl+Alt+N)";
inline constexpr const char* pinPanelOpen = "Pin Panel Open";
inline constexpr const char* position = "Position";
inline constexpr const char* besideNotch = "Beside Notch";
inline constexpr const char* topOfScreen = "Top of Screen";
inline constexpr const char* leanAndDepth = "Lean & Depth";
inline constexpr const char* settings = "Settings\u2026";
inline constexpr const char* helpAndSupport = "Help & Support";
inline constexpr const char* sendFeedback = "Send Feedback\u2026";
inline constexpr const char* checkForUpdates = "Check for Updates\u2026";
inline constexpr const char* quit = "Quit JOVRA Desktop";

// The main window's menu bar: the application, tracking, Flight Bar and help menus.
inline constexpr const char* applicationMenu = "JOVRA Desktop";
inline constexpr const char* trackingMenu = "Tracking";
inline constexpr const char* flightBarMenu = "Flight Bar";
inline constexpr const char* helpMenu = "Help";
inline constexpr const char* expandFlightBar = "Expand Flight Bar  (Ctrl+Alt+E)";
inline constexpr const char* helpAndSupportInHelpMenu = "JOVRA Desktop Help & Support";

}  // namespace jovra::MenuBarText
