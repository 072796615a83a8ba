#include "app/views/TrayMenu.h"

#include "app/FlightBarControl.h"
#include "flightbar/views/FlightBarHost.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

namespace {

using namespace jovra;

// The menu's entries by title, the way a user finds them.
QAction* entry(QMenu* menu, const std::string& prefix) {
    for (QAction* a : menu->actions()) {
        if (a->text().toStdString().rfind(prefix, 0) == 0) return a;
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
        act.setPinned = [this](bool pinned) { pinFromMenu(bar, pinned); };
        act.setPosition = [this](FlightBarGeometry::Position p) { bar.setPosition(p); };
        act.openSettings = [this] { calls.push_back("settings"); };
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
    EXPECT_EQ(menu->actions().front()->text().toStdString(), "Not tracking");
    EXPECT_FALSE(menu->actions().front()->isEnabled());
    EXPECT_TRUE(entry(menu, "Start Tracking")->isEnabled());
    EXPECT_FALSE(entry(menu, "Center View  (\u2303\u2325C)")->isEnabled());
    EXPECT_FALSE(entry(menu, "Pause  (\u2303\u2325P)")->isEnabled());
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
    EXPECT_EQ(menu->actions().front()->text().toStdString(), "Paused");
    EXPECT_TRUE(entry(menu, "Stop Tracking"));
    EXPECT_TRUE(entry(menu, "Resume  (\u2303\u2325P)")->isEnabled());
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

}  // namespace
