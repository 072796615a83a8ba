#pragma once

#include "app/AppState.h"
#include "app/MenuBarText.h"
#include "flightbar/FlightBarModel.h"

#include <QIcon>
#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace jovra {

// The tray icon and its menu. Titles, check marks and enabled states are
// recomputed from the models each time the menu opens and on every change.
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
        std::function<void(bool pinned)> setPinned;
        std::function<void(FlightBarGeometry::Position)> setPosition;
        std::function<void()> openAccount, openSettings, openHelp, sendFeedback, checkForUpdates, quit;
    };

    TrayMenu(Inputs inputs, Actions actions, FlightBarModel& bar, QObject* parent = nullptr);
    ~TrayMenu() override;

    // Shows the icon when the desktop has a tray; the application runs either way.
    void showIcon();
    void refresh();

    QMenu* menu() const { return menu_.get(); }
    static QIcon icon(MenuBarText::Icon icon);

private:
    QAction* add(const QString& title, std::function<void()> action);

    Inputs inputs_;
    Actions actions_;
    FlightBarModel& bar_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* tray_ = nullptr;
    QAction* status_;
    QAction* showBar_;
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
    QAction* updates_;
    bool refreshing_ = false;
};

}  // namespace jovra
