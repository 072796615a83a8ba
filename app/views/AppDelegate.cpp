#include "app/views/AppDelegate.h"

#include "account/views/AccountWindows.h"
#include "app/HotKeyAction.h"
#include "app/MainWindowPlacement.h"
#include "app/views/ContentView.h"
#include "app/views/LiveWorkers.h"
#include "app/views/QuitConfirmBox.h"
#include "app/views/TrayMenu.h"
#include "app/views/AboutBox.h"
#include "app/views/UpdateResultBox.h"
#include "app/views/WindowsClearOfBar.h"
#include "flightbar/FeedSources.h"
#include "flightbar/views/FlightBarHost.h"
#include "flightbar/views/FlightBarPanel.h"
#include "flightbar/views/FlightBarView.h"
#include "sys/dispatch/MainQueue.h"
#include "platform/hotkeys/GlobalHotKeys.h"
#include "platform/qt/WindowHints.h"
#include "sys/settings/UserDefaults.h"
#include "platform/updater/CurlUpdateFeed.h"
#include "review/PilotReview.h"
#include "review/views/ReviewPane.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace jovra {
namespace {

const char* const updateFeedKey = "updateFeedURL";

std::shared_ptr<UpdateFeed> configuredFeed(const UserDefaults* defaults) {
    if (!defaults) return nullptr;
    auto url = defaults->readString(updateFeedKey);
    return url.found() ? CurlUpdateFeed::make(url.value) : nullptr;
}

}  // namespace

AppDelegate::AppDelegate(std::shared_ptr<UserDefaults> defaults)
    : defaults_(defaults),
      workers_(LiveWorkers::make(defaults)),
      model_(AppModel::make(workers_->camera(), workers_->sender(), workers_->pipeline(), workers_->hooks(), defaults)),
      updates_(std::make_unique<Updates>(configuredFeed(defaults.get()), JOVRA_VERSION)) {
    workers_->deliverTo(model_);

    FlightBarHost::Tracking tracking;
    tracking.state = [this] { return model_->state(); };
    tracking.startTracking = [this] { model_->startTracking(); };
    tracking.centerView = [this] { model_->centerView(); };
    tracking.togglePause = [this] { model_->togglePause(); };
    tracking.showAirport = [this](const std::string& ident) { workers_->barSources().showAirport(ident); };
    bar_ = std::make_unique<FlightBarHost>(defaults, workers_->barSources(), std::move(tracking));
    clearOfBar_ = std::make_unique<WindowsClearOfBar>(*bar_);
    // The REVIEW tab takes the review's summary on every refresh tick of the bar.
    const std::weak_ptr<PilotReview> review = workers_->review();
    QPointer<ReviewPane> reviewPane = ReviewPane::make(review);
    bar_->view().setReviewPane(reviewPane);
    bar_->model().changed().subscribe([review, reviewPane](FlightBarModel::Field field) {
        if (field == FlightBarModel::Field::now && reviewPane) ReviewPane::refresh(*reviewPane, review);
    });

    model_->changed().subscribe([this](AppModel::Field field) {
        if (field == AppModel::Field::keepOnTop) applyKeepOnTop();
        // A relaunch held for an update goes ahead once tracking stops.
        if (field == AppModel::Field::isRunning) relaunchHold_.trackingChanged(model_->state().isRunning);
        trackingChanged_ = true;
        scheduleRefresh();
    });
    bar_->model().changed().subscribe([this](FlightBarModel::Field) { scheduleRefresh(); });
    updates_->changed().subscribe([this](Updates::Field field) {
        if (field == Updates::Field::result) showUpdateResult();
        scheduleRefresh();
    });

    account_ = AccountWindows::make(defaults.get(), {[] { return mainWindow(); }, [this] { showMainWindow(); },
                                                     [this] { return model_->state(); }});
    account_->model()->changed().subscribe([this](account::AccountModel::Field) { scheduleRefresh(); });

    TrayMenu::Inputs in;
    in.app = [this] { return model_->state(); };
    in.hasAccountRecord = [this] { return account_->mayBeSignedIn(); };
    in.canCheckForUpdates = [this] { return updates_->canCheckForUpdates(); };
    TrayMenu::Actions act;
    act.startStop = [this] { model_->state().isRunning ? model_->stopTracking() : model_->startTracking(); };
    act.centerView = [this] { model_->centerView(); };
    act.togglePause = [this] { model_->togglePause(); };
    act.setLeanEnabled = [this](bool on) { model_->setLeanEnabled(on); };
    act.setBarHidden = [this](bool hidden) { bar_->controller().setHidden(hidden); };
    act.setBarExpanded = [this](bool expanded) { bar_->controller().setExpanded(expanded); };
    act.setPinned = [this](bool pinned) { pinFromMenu(bar_->controller(), pinned); };
    act.setPosition = [this](FlightBarGeometry::Position p) { bar_->controller().setPosition(p); };
    act.openAccount = [this] { account_->openSheet(); };
    act.openSettings = [this] { showMainWindow(); };
    act.openHelp = [this] { account_->openSupportPage(); };
    act.sendFeedback = [this] { account_->openFeedback(); };
    act.checkForUpdates = [this] { updates_->checkForUpdates(); };
    act.showAbout = [this] { AboutBox::make(account_->supportPageURL(), mainWindow())->open(); };
    act.quit = [this] { requestQuit(); };
    act.toggleMainWindow = [this] { toggleMainWindow(); };
    act.showMainWindow = [this] { showMainWindow(); };
    tray_ = std::make_unique<TrayMenu>(in, act, bar_->model());

    // The main window's menu bar holds the tray menu's commands.
    buildMainWindow();
}

AppDelegate::~AppDelegate() {
    willTerminate();
    hotKeys_.reset();
    tray_.reset();
    clearOfBar_.reset();
    bar_.reset();
    account_.reset();
    delete mainWindow_.data();
}

void AppDelegate::buildMainWindow() {
    ContentView::Actions actions;
    actions.startStop = [this] { model_->state().isRunning ? model_->stopTracking() : model_->startTracking(); };
    actions.centerView = [this] { model_->centerView(); };
    actions.togglePause = [this] { model_->togglePause(); };
    actions.openAccount = [this] { account_->openSheet(); };
    actions.setSensitivity = [this](double value) { model_->setSensitivity(value); };
    actions.setLeanEnabled = [this](bool on) { model_->setLeanEnabled(on); };
    actions.setKeepOnTop = [this](bool on) { model_->setKeepOnTop(on); };
    // Each appearance applies Keep on top again: the window manager forgets it
    // when the window is unmapped.
    actions.onAppear = [this] { QTimer::singleShot(0, this, [this] { applyKeepOnTop(); }); };
    mainWindow_ = new ContentView(actions);
    mainWindow_->setMenus([this](QMenuBar* bar) { tray_->fillMenuBar(bar); });
    mainWindow_->render(model_->state(), account_->mayBeSignedIn());
}

void AppDelegate::didFinishLaunching() {
    // Before it first appears, so the window manager maps it there.
    if (mainWindow_) placeMainWindow();
    showMainWindow();
    tray_->showIcon();
    bar_->show();
    updates_->start();
    hotKeys_ = std::make_unique<GlobalHotKeys>([this](HotKey key) { performHotKey(key, *model_, bar_->controller()); },
                                               [](std::function<void()> work) { MainQueue::post(std::move(work)); });
}

void AppDelegate::placeMainWindow() {
    FlightBarPanel& panel = bar_->panel();
    const auto screen = panel.mainScreen();
    if (!screen) return;
    // Before its first appearance the window's frame is not known yet; its size is the best guess.
    const QSize size = mainWindow_->frameGeometry().size();
    const auto frame = MainWindowPlacement::frame(*screen, bar_->model().position(), size.width(), size.height());
    mainWindow_->move(panel.toQt(frame).topLeft());
}

void AppDelegate::reopen() {
    bar_->controller().setHidden(false);
    QWidget* window = mainWindow();
    if (!window || !window->isVisible() || window->isMinimized()) showMainWindow();
}

void AppDelegate::willTerminate() {
    const std::lock_guard tearingDown(tearingDown_);
    if (terminated_.exchange(true)) return;
    account_->shutdown();
    model_->shutdown();
}

void AppDelegate::keepFlights() {
    // An exit during Quit's own teardown waits for it: the flights are kept there.
    const std::lock_guard tearingDown(tearingDown_);
    if (terminated_.exchange(true)) return;
    // Only the queues' own drains: the rest of the model is the main thread's.
    const AppHooks hooks = workers_->hooks();
    if (hooks.drainFeed) hooks.drainFeed();
    if (hooks.drainReview) hooks.drainReview();
}

QWidget* AppDelegate::mainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == "JOVRA Desktop") return window;
        if (window->objectName().startsWith("main")) return window;
    }
    return nullptr;
}

void AppDelegate::showMainWindow() {
    QWidget* window = mainWindow();
    if (!window) {
        // Closing only hides the window, so this rebuilds it only if it was destroyed.
        buildMainWindow();
        window = mainWindow_;
    }
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

void AppDelegate::toggleMainWindow() {
    QWidget* window = mainWindow();
    if (window && window->isVisible() && !window->isMinimized() && window->isActiveWindow())
        window->hide();
    else
        showMainWindow();
}

void AppDelegate::scheduleRefresh() {
    // Many fields change together (Stop Tracking resets ten); draw once after them.
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void AppDelegate::refresh() {
    refreshPending_ = false;
    if (mainWindow_) mainWindow_->render(model_->state(), account_->mayBeSignedIn());
    if (tray_) tray_->refresh();
    // The bar redraws on its own ticks and model changes; tracking changes come from here.
    if (trackingChanged_) bar_->refresh();
    trackingChanged_ = false;
}

void AppDelegate::requestQuit() {
    if (quitBox_) {
        showMainWindow();
        quitBox_->raise();
        return;
    }
    // The same way out as SIGTERM: aboutToQuit runs the ordered shutdown.
    const auto quit = [] { QApplication::quit(); };
    const std::shared_ptr<PilotReview> review = workers_->review();
    const auto ask =
        review ? QuitConfirmation::make(review->unstoredFlights(), review->directory().string()) : std::nullopt;
    if (!ask) return quit();
    showMainWindow();
    quitBox_ = QuitConfirmBox::make(*ask, mainWindow(), quit);
    quitBox_->open();
}

void AppDelegate::applyKeepOnTop() { WindowHints::setKeepOnTop(mainWindow(), model_->state().keepOnTop); }

void AppDelegate::showUpdateResult() {
    if (const auto& result = updates_->result()) UpdateResultBox::make(*result, mainWindow())->open();
}

}  // namespace jovra
