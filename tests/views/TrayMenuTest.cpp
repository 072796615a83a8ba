#include "app/views/TrayMenu.h"

#include "flightbar/FlightBarControl.h"
#include "flightbar/views/FlightBarHost.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace jovra;

// An entry's title as a menu shows it ("&&" shows one ampersand, a single one
// marks the mnemonic).
std::string shown(QAction* a) {
    QString text = a->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&') text.remove(i, 1);  // the next character stays, even a second '&'
    }
    return text.toStdString();
}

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
        act.showAbout = [this] { calls.push_back("about"); };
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
    EXPECT_FALSE(entry(menu, "Center View")->isEnabled());
    EXPECT_FALSE(entry(menu, "Pause")->isEnabled());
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
    EXPECT_TRUE(entry(menu, "Resume")->isEnabled());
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

    entry(entry(&bar, "Flight Bar")->menu(), "Expand Flight Bar")->trigger();
    EXPECT_TRUE(model.expanded());
    entry(entry(&bar, "Help")->menu(), "JOVRA Desktop Help & Support")->trigger();
    entry(entry(&bar, "JOVRA Desktop")->menu(), "Quit")->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"help", "quit"}));
}

// Help > About JOVRA Desktop, in the window's menu bar only: the tray menu stays as it is.
TEST_F(TrayMenuTest, TheHelpMenuEndsWithAbout) {
    auto tray = make();
    QMenuBar bar;
    tray->fillMenuBar(&bar);
    QMenu* help = entry(&bar, "Help")->menu();
    ASSERT_TRUE(help);
    QAction* about = help->actions().back();
    EXPECT_EQ(shown(about), "About JOVRA Desktop");
    EXPECT_FALSE(entry(tray->menu(), "About"));
    about->trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"about"}));
}

// The global hot keys sit in the shortcut column, answering only inside the menu
// (they are grabbed for the whole desktop elsewhere); the items' texts stay plain.
TEST_F(TrayMenuTest, HotKeysShowInTheShortcutColumn) {
    auto tray = make();
    QMenuBar bar;
    tray->fillMenuBar(&bar);
    state.isRunning = state.isPaused = true;
    tray->refresh();
    struct Case {
        QWidget* menu;
        const char* title;
        const char* keys;
    } cases[] = {
        {tray->menu(), "Center View", "Ctrl+Alt+C"},
        {tray->menu(), "Resume", "Ctrl+Alt+P"},
        {tray->menu(), "Show Flight Bar", "Ctrl+Alt+N"},
        {entry(&bar, "Flight Bar")->menu(), "Expand Flight Bar", "Ctrl+Alt+E"},
        {entry(&bar, "JOVRA Desktop")->menu(), "Quit JOVRA Desktop", "Ctrl+Q"},
    };
    for (const auto& c : cases) {
        QAction* a = entry(c.menu, c.title);
        ASSERT_NE(a, nullptr) << c.title;
        EXPECT_EQ(shown(a), c.title);
        EXPECT_EQ(a->shortcut(), QKeySequence(c.keys)) << c.title;
    }
    EXPECT_EQ(entry(tray->menu(), "Center View")->shortcutContext(), Qt::WidgetShortcut);
}

// Alt with the underlined letter opens each menu of the bar; the titles show as written.
TEST_F(TrayMenuTest, MenuBarTitlesHaveDistinctMnemonics) {
    auto tray = make();
    QMenuBar bar;
    tray->fillMenuBar(&bar);
    std::vector<std::pair<std::string, std::string>> menus;
    for (QAction* top : bar.actions())
        menus.emplace_back(shown(top), QKeySequence::mnemonic(top->text()).toString().toStdString());
    EXPECT_EQ(menus,
              (std::vector<std::pair<std::string, std::string>>{
                  {"JOVRA Desktop", "Alt+J"}, {"Tracking", "Alt+T"}, {"Flight Bar", "Alt+F"}, {"Help", "Alt+H"}}));
}

// Popup menus, the tray's and the menu bar's, are drawn in the windows' dark colours.
TEST_F(TrayMenuTest, MenusAreDark) {
    auto tray = make();
    QMenuBar bar;
    tray->fillMenuBar(&bar);
    std::vector<QMenu*> menus{tray->menu(), entry(tray->menu(), "Position")->menu()};
    for (QAction* top : bar.actions()) menus.push_back(top->menu());
    for (QMenu* menu : menus) {
        menu->ensurePolished();
        const QImage picture = menu->grab().toImage();
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        EXPECT_LT(middle.lightness(), 60) << menu->title().toStdString();
    }
}

// The tooltip says the state in one line, with the window's words; a click on the
// icon brings the window or puts it away, the double click some hosts send after
// it only brings it, and the menu stays on the other button.
TEST_F(TrayMenuTest, TheIconsTooltipAndActivation) {
    auto tray = make();
    std::vector<std::string> activations;
    tray.reset();
    TrayMenu::Actions act;
    act.toggleMainWindow = [&] { activations.push_back("toggle"); };
    act.showMainWindow = [&] { activations.push_back("show"); };
    TrayMenu::Inputs in;
    in.app = [this] { return state; };
    tray = std::make_unique<TrayMenu>(in, act, model);
    tray->showIcon();
    EXPECT_EQ(tray->trayIcon()->toolTip().toStdString(), "JOVRA Desktop \u2014 Not tracking");
    state.isRunning = state.isCentered = true;
    state.face = FaceState::tracking;
    state.link = LinkState::connected;
    tray->refresh();
    EXPECT_EQ(tray->trayIcon()->toolTip().toStdString(), "JOVRA Desktop \u2014 Tracking \u00B7 X-Plane connected");

    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::Context,
                        QSystemTrayIcon::MiddleClick})
        emit tray->trayIcon()->activated(reason);
    EXPECT_EQ(activations, (std::vector<std::string>{"toggle", "show"}));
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
