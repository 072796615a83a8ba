#include "app/views/AppDelegate.h"

#include "QtTestApp.h"
#include "app/HotKeyAction.h"
#include "flightbar/views/FlightBarHost.h"
#include "sys/dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

using namespace jovra;

TEST(MainWindowLookup, FindsByTitleOrByNameStartingWithMain) {
    qtTestApp();
    {
        QWidget byTitle;
        byTitle.setObjectName("settings");
        byTitle.setWindowTitle("JOVRA Desktop");
        EXPECT_EQ(AppDelegate::mainWindow(), &byTitle);
    }
    {
        QWidget other;
        other.setWindowTitle("JOVRA Desktop — Help");
        EXPECT_EQ(AppDelegate::mainWindow(), nullptr);
        QWidget byName;
        byName.setObjectName("main-2");
        byName.setWindowTitle("Something");
        EXPECT_EQ(AppDelegate::mainWindow(), &byName);
    }
}

TEST(AppDelegateShell, ClosingTheWindowKeepsTheAppAndSettingsBringsItBack) {
    qtTestApp();
    MainQueue::install(std::make_shared<ManualMainQueue>());
    {
        AppDelegate delegate(nullptr);
        QWidget* window = AppDelegate::mainWindow();
        ASSERT_NE(window, nullptr);
        delegate.showMainWindow();
        EXPECT_TRUE(window->isVisible());
        window->close();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(AppDelegate::mainWindow(), window);  // closed, not destroyed
        delegate.reopen();
        EXPECT_TRUE(window->isVisible());
        window->showMinimized();
        delegate.reopen();  // a second launch restores a minimised window
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(AppDelegate::mainWindow(), nullptr);
    MainQueue::install(nullptr);
}

TEST(AppDelegateShell, HotKeysAndReopenActOnTheShownFlightBar) {
    qtTestApp();
    MainQueue::install(std::make_shared<ManualMainQueue>());
    {
        AppDelegate delegate(nullptr);
        FlightBarHost& host = delegate.flightBar();
        host.show();
        const FlightBarModel& bar = host.model();
        auto press = [&](HotKey key) { performHotKey(key, delegate.model(), host.controller()); };
        press(HotKey::flightBar);
        EXPECT_TRUE(bar.hidden());
        press(HotKey::flightBar);
        EXPECT_FALSE(bar.hidden());
        press(HotKey::flightBar);
        press(HotKey::expand);  // a hidden, collapsed bar comes back expanded
        EXPECT_FALSE(bar.hidden());
        EXPECT_TRUE(bar.expanded());

        press(HotKey::flightBar);
        delegate.reopen();  // a second launch shows the bar again
        EXPECT_FALSE(bar.hidden());
    }
    MainQueue::install(nullptr);
}

}  // namespace
