#include "app/views/TrayMenu.h"

#include "app/FlightBarControl.h"
#include "flightbar/views/FlightBarHost.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace jovra;

// An entry's title as a menu shows it ("&&" shows one ampersand).
std::string shown(QAction* a) { return a->text().replace("&&", "&").toStdString(); }

// The menu's entries by title, the way a user finds them.
QAction* entry(QWidget* menu, const std::string& prefix) {
    for (QAction* a : menu->actions()) {
        if (shown(a).rfind(prefix, 0) == 0) return a;
    }
    return nullptr;
}

struct NoFlightData : FlightBarSources {
    FlightFeed::Snapshot flightSnapshot() override { return {}; }
    std::optional<BlackBoxStatus> reviewStatus() override { return std::nullopt; }
};

class TrayMenuTest : public ::testing::Test {
protected:
    // The bar acts only once it is on screen.
    void SetUp() override { host.show(); }

    std::unique_ptr<TrayMenu> make() {
        TrayMenu::Inputs in;
        in.app = [this] { return state; };
        in.hasAccountRecord = [this] { return signedIn; };
        in.canCheckForUpdates = [this] { return canCheck; };
        TrayMenu::Actions act;
        act.startStop = [this] { calls.push_back("startStop"); };
        act.centerView = [this] { calls.push_back("center"); };
        act.togglePause = [this] { calls.push_back("pause"); };
        act.setLeanEnabled = [this](bool on) { calls.push_back(on ? "lean on" : "lean off"); };
        act.setBarHidden = [this](bool hidden) { bar.setHidden(hidden); };
        act.setBarExpanded = [this](bool expanded) { bar.setExpanded(expanded); };
        act.setPinned = [this](bool pinned) { pinFromMenu(bar, pinned); };
        act.setPosition = [this](FlightBarGeometry::Position p) { bar.setPosition(p); };
        act.openSettings = [this] { calls.push_back("settings"); };
        act.openHelp = [this] { calls.push_back("help"); };
        act.quit = [this] { calls.push_back("quit"); };
        return std::make_unique<TrayMenu>(in, act, model);
    }

    AppState state;
    bool signedIn = false;
    bool canCheck = false;
    QApplication& app = qtTestApp();
    NoFlightData sources;
    FlightBarHost host{nullptr, sources, {}};
    FlightBarModel& model = host.model();
    FlightBarControl& bar = host.controller();
    std::vector<std::string> calls;
};

TEST_F(TrayMenuTest, BeforeStartOnlyStartIsOffered) {
    auto tray = make();
    QMenu* menu = tray->menu();
    EXPECT_EQ(shown(menu->actions().front()), "Not tracking");
    EXPECT_FALSE(menu->actions().front()->isEnabled());
    EXPECT_TRUE(entry(menu, "Start Tracking")->isEnabled());
    EXPECT_FALSE(entry(menu, "Center View  (Ctrl+Alt+C)")->isEnabled());
    EXPECT_FALSE(entry(menu, "Pause  (Ctrl+Alt+P)")->isEnabled());
    EXPECT_TRUE(entry(menu, "Show Flight Bar")->isChecked());
    EXPECT_TRUE(entry(menu, "Lean & Depth")->isChecked());
    EXPECT_FALSE(entry(menu, "Position")->isVisible());  // no notch on this screen
    EXPECT_FALSE(entry(menu, "Check for Updates")->isEnabled());
    EXPECT_TRUE(entry(menu, "Sign In\u2026"));
    entry(menu, "Quit JOVRA Desktop")->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"quit"}));
}

TEST_F(TrayMenuTest, RefreshesTitlesAndStatesWhenOpened) {
    auto tray = make();
    state.isRunning = state.isCentered = state.isPaused = true;
    state.leanEnabled = false;
    signedIn = canCheck = true;
    model.setScreenHasNotch(true);
    emit tray->menu()->aboutToShow();
    QMenu* menu = tray->menu();
    EXPECT_EQ(shown(menu->actions().front()), "Paused");
    EXPECT_TRUE(entry(menu, "Stop Tracking"));
    EXPECT_TRUE(entry(menu, "Resume  (Ctrl+Alt+P)")->isEnabled());
    EXPECT_FALSE(entry(menu, "Lean & Depth")->isChecked());
    EXPECT_TRUE(entry(menu, "Account\u2026"));
    EXPECT_TRUE(entry(menu, "Check for Updates")->isEnabled());
    EXPECT_TRUE(entry(menu, "Position")->isVisible());
    entry(menu, "Lean & Depth")->trigger();
    entry(menu, "Center View")->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"lean on", "center"}));
}

TEST_F(TrayMenuTest, FlightBarEntriesActOnTheBar) {
    auto tray = make();
    QMenu* menu = tray->menu();
    entry(menu, "Show Flight Bar")->trigger();  // unchecks: hide
    EXPECT_TRUE(model.hidden());
    tray->refresh();
    EXPECT_FALSE(entry(menu, "Show Flight Bar")->isChecked());

    entry(menu, "Pin Panel Open")->trigger();  // checking pins, shows and expands
    EXPECT_TRUE(model.pinned());
    EXPECT_TRUE(model.expanded());
    EXPECT_FALSE(model.hidden());
    tray->refresh();
    entry(menu, "Pin Panel Open")->trigger();  // unchecking only unpins
    EXPECT_FALSE(model.pinned());
    EXPECT_TRUE(model.expanded());

    QMenu* position = entry(menu, "Position")->menu();
    entry(position, "Top of Screen")->trigger();
    EXPECT_EQ(model.position(), FlightBarGeometry::Position::topOfScreen);
}

// With no tray host now the icon is still made and shown, so a host that starts
// later finds it.
TEST_F(TrayMenuTest, TheIconIsShownWithoutATrayHost) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    auto tray = make();
    tray->showIcon();
    ASSERT_NE(tray->trayIcon(), nullptr);
    EXPECT_TRUE(tray->trayIcon()->isVisible());
    EXPECT_EQ(tray->trayIcon()->contextMenu(), tray->menu());
    EXPECT_FALSE(tray->trayIcon()->icon().isNull());
}

TEST_F(TrayMenuTest, EveryTrayCommandIsInTheMenuBarWithItsShortcut) {
    auto tray = make();
    QMenuBar bar;
    tray->fillMenuBar(&bar);
    std::vector<QAction*> inBar;
    for (QAction* top : bar.actions()) {
        for (QAction* a : top->menu()->actions()) inBar.push_back(a);
    }
    for (QAction* a : tray->menu()->actions()) {
        if (a->isSeparator() || a == tray->menu()->actions().front()) continue;  // the status line only informs
        const bool found =
            std::count(inBar.begin(), inBar.end(), a) > 0 || std::any_of(inBar.begin(), inBar.end(), [&](QAction* b) {
                return shown(b).find(shown(a)) != std::string::npos;  // "JOVRA Desktop Help & Support"
            });
        EXPECT_TRUE(found) << shown(a);
    }
    EXPECT_EQ(entry(entry(&bar, "JOVRA Desktop")->menu(), "Settings")->shortcut(), QKeySequence("Ctrl+,"));
    EXPECT_EQ(entry(entry(&bar, "JOVRA Desktop")->menu(), "Quit JOVRA Desktop")->shortcut(), QKeySequence("Ctrl+Q"));

    entry(entry(&bar, "Flight Bar")->menu(), "Expand Flight Bar  (Ctrl+Alt+E)")->trigger();
    EXPECT_TRUE(model.expanded());
    entry(entry(&bar, "Help")->menu(), "JOVRA Desktop Help & Support")->trigger();
    entry(entry(&bar, "JOVRA Desktop")->menu(), "Quit")->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"help", "quit"}));
}

// Menu texts read as written: no '&' turns a letter into a mnemonic ("Lean _Depth"
// in a tray host), and key names are Linux's, never the symbols of other systems.
TEST_F(TrayMenuTest, TitlesShowAsWrittenWithLinuxKeyNames) {
    auto tray = make();
    QMenuBar bar;
    tray->fillMenuBar(&bar);
    QList<QAction*> all = tray->menu()->actions();
    for (QAction* top : bar.actions()) {
        for (QAction* a : top->menu()->actions()) all.push_back(a);
    }
    for (QAction* a : all) {
        EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty()) << a->text().toStdString();
        for (const char* symbol : {"\u2303", "\u2325", "\u2318"})
            EXPECT_EQ(shown(a).find(symbol), std::string::npos) << shown(a);
    }
    EXPECT_TRUE(entry(tray->menu(), "Lean & Depth"));
    EXPECT_TRUE(entry(tray->menu(), "Help & Support"));
}

}  // namespace
