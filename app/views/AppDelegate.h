#pragma once

#include "app/AppModel.h"
#include "app/Updates.h"

#include <QObject>
#include <QMessageBox>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>

namespace jovra {

class AccountWindows;
class ContentView;
class FlightBarHost;
class GlobalHotKeys;
class LiveWorkers;
class TrayMenu;
class UserDefaults;
class WindowsClearOfBar;

// The application's shell: owns the workers, the model, the main window, the
// Flight Bar, the tray menu, the hot keys and the update hook, wires each to the
// others, and runs the launch, reopen and quit steps.
class AppDelegate : public QObject {
public:
    explicit AppDelegate(std::shared_ptr<UserDefaults> defaults);
    ~AppDelegate() override;

    // The main window shows; the Flight Bar, the update hook and the hot keys start.
    void didFinishLaunching();
    // A second launch of the application: bring back what the user looks for.
    void reopen();
    // Quit: the model's ordered shutdown; returns once its queues drained.
    void willTerminate();
    // The flights' part of Quit, from any thread, for an exit that bypasses the event
    // loop: returns once the feed's and review's queues drained, flights not saved kept
    // for the next start or logged as dropped. Once Quit has begun, waits for it instead.
    void keepFlights();

    // The window titled "JOVRA Desktop", else one whose name starts with "main".
    static QWidget* mainWindow();
    void showMainWindow();
    // The tray icon's click: the window comes to the front, or goes away when it is there.
    void toggleMainWindow();

    AppModel& model() { return *model_; }
    FlightBarHost& flightBar() { return *bar_; }

private:
    void buildMainWindow();
    // Before the main window first shows: clear of the Flight Bar as far as the screen allows.
    void placeMainWindow();
    void scheduleRefresh();
    void refresh();
    void applyKeepOnTop();
    // The menus' Quit: asks first while recorded flights are not saved yet.
    void requestQuit();
    void showUpdateResult();

    std::shared_ptr<UserDefaults> defaults_;
    std::unique_ptr<LiveWorkers> workers_;
    std::shared_ptr<AppModel> model_;
    std::unique_ptr<FlightBarHost> bar_;
    std::unique_ptr<WindowsClearOfBar> clearOfBar_;
    std::unique_ptr<Updates> updates_;
    RelaunchHold relaunchHold_;
    QPointer<ContentView> mainWindow_;
    QPointer<QMessageBox> quitBox_;
    std::unique_ptr<TrayMenu> tray_;
    std::unique_ptr<GlobalHotKeys> hotKeys_;
    std::unique_ptr<AccountWindows> account_;
    bool refreshPending_ = false;
    bool trackingChanged_ = false;
    // Quit's teardown and an exit's keeping of flights, one at a time; recursive, as an
    // exit() from within the teardown itself must not wait for it.
    std::recursive_mutex tearingDown_;
    std::atomic<bool> terminated_{false};
};

}  // namespace jovra
