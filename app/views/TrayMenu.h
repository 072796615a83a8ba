#pragma once

#include "tracking/AppState.h"
#include "app/MenuBarText.h"
#include "flightbar/FlightBarModel.h"

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;

namespace jovra {

// The tray icon and its menu, and the same commands in the main window's menu
// bar (a desktop without a tray host reaches every command there). Both menus
// share one set of actions, so titles, check marks and enabled states, recomputed
// from the models each time a menu opens and on every change, agree.
class TrayMenu : public QObject {
public:
    struct Inputs {
        std::function<AppState()> app;
        std::function<bool()> hasAccountRecord;
        std::function<bool()> canCheckForUpdates;
    };
    struct Actions {
        std::function<void()> startStop, centerView, togglePause;
        std::function<void(bool)> setLeanEnabled;
        std::function<void(bool hidden)> setBarHidden;
        std::function<void(bool expanded)> setBarExpanded;
        std::function<void(bool pinned)> setPinned;
        std::function<void(FlightBarGeometry::Position)> setPosition;
        std::function<void()> openAccount, openSettings, openHelp, sendFeedback, checkForUpdates, quit;
        std::function<void()> showAbout;  // from the menu bar's Help menu
        // The tray icon's click and double click.
        std::function<void()> toggleMainWindow, showMainWindow;
    };

    TrayMenu(Inputs inputs, Actions actions, FlightBarModel& bar, QObject* parent = nullptr);
    ~TrayMenu() override;

    // Creates and shows the icon whether or not a tray host runs now: one that
    // starts later finds it registered.
    void showIcon();
    void refresh();
    // Adds the application, tracking, Flight Bar and help menus to a window's bar.
    void fillMenuBar(QMenuBar* bar);

    QMenu* menu() const { return menu_.get(); }
    QSystemTrayIcon* trayIcon() const { return tray_; }

private:
    QAction* add(const char* title, std::function<void()> action);
    QAction* toggle(const char* title, std::function<void(bool)> action);

    Inputs inputs_;
    Actions actions_;
    FlightBarModel& bar_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* tray_ = nullptr;
    QAction* status_;
    QAction* showBar_;
    QAction* expand_;
    QAction* pin_;
    QMenu* position_;
    QAction* positionMenuAction_;
    QAction* beside_;
    QAction* top_;
    QAction* startStop_;
    QAction* center_;
    QAction* pause_;
    QAction* lean_;
    QAction* account_;
    QAction* settings_;
    QAction* help_;
    QAction* helpInHelpMenu_;
    QAction* about_;
    QAction* feedback_;
    QAction* updates_;
    QAction* quit_;
    bool refreshing_ = false;
};

}  // namespace jovra
