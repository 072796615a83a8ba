#pragma once

#include "tracking/AppState.h"
#include "app/HotKey.h"

#include <optional>
#include <string>
#include <string_view>

// Titles, check marks and enabled states of the tray menu, its icon and the
// main window's menu bar, which holds the same commands.
namespace jovra::MenuBarText {

enum class Icon { viewfinder, pauseCircle, viewfinderCircleFill, viewfinderCircle };

struct Item {
    std::string title;
    bool enabled = true;
    std::string shortcut;  // the global hot key, shown in the menu's shortcut column
    bool operator==(const Item&) const = default;
};

// A menu of the window's menu bar: Alt with its mnemonic opens it. The title is
// shown as written; the mnemonic is its first occurrence in the title.
struct Menu {
    const char* title;
    char mnemonic;
};

Icon icon(const AppState& state);
std::string statusLine(const AppState& state);
// The tray icon's tooltip: the window's title and the status line on one line.
std::string toolTip(const AppState& state);
// "Ctrl+Alt+C", the key names Linux desktops show.
std::string shortcut(HotKey key);
// Where the mnemonic sits in a menu's title, or npos when it is not in it.
std::size_t mnemonicIndex(const Menu& menu);

Item startStop(const AppState& state);
Item centerView(const AppState& state);
Item pauseResume(const AppState& state);
std::string accountTitle(bool hasAccountRecord);

inline constexpr const char* showFlightBar = "Show Flight Bar";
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
inline constexpr Menu applicationMenu{"JOVRA Desktop", 'J'};
inline constexpr Menu trackingMenu{"Tracking", 'T'};
inline constexpr Menu flightBarMenu{"Flight Bar", 'F'};
inline constexpr Menu helpMenu{"Help", 'H'};
inline constexpr const char* expandFlightBar = "Expand Flight Bar";
inline constexpr const char* helpAndSupportInHelpMenu = "JOVRA Desktop Help & Support";
inline constexpr const char* about = "About JOVRA Desktop";

// The About box: its headline with the version, and the lines under it (what the
// program is, its licence, and the project's page when one is set up).
std::string aboutHeadline(std::string_view version);
std::string aboutDetails(const std::optional<std::string>& projectPage);

}  // namespace jovra::MenuBarText
