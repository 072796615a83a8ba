/*
 * Connects the controller, the view and the floating window. Button presses in the view come back
 * as callbacks that reach the controller through weak pointers, or the application through the
 * tracking functions. Model changes are gathered into one queued refresh(), which asks for the
 * application state afresh and hands it to the view. The first show() also subscribes to screen
 * changes, so that the bar is placed again when the monitors change.
 */
#include "flightbar/views/FlightBarHost.h"

#include "flightbar/FlightBarWillHide.h"
#include "flightbar/views/FlightBarPanel.h"
#include "flightbar/views/FlightBarView.h"
#include "flightbar/views/QtFlightBarTimers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace jovra {

FlightBarHost::FlightBarHost(std::shared_ptr<UserDefaults> defaults, FlightBarSources& sources, Tracking tracking)
    : tracking_(std::move(tracking)),
      timers_(std::make_unique<QtFlightBarTimers>()),
      controller_(FlightBarController::make(std::move(defaults), sources, *timers_)) {
    // The callbacks hold the controller weakly: they do not keep it alive, and one that fires
    // after it is gone does nothing.
    std::weak_ptr<FlightBarController> weak = controller_;
    const auto call = [weak](void (FlightBarController::*action)()) {
        return [weak, action] {
            if (auto bar = weak.lock()) (bar.get()->*action)();
        };
    };
    FlightBarView::Actions actions;
    actions.toggleExpanded = call(&FlightBarController::toggleExpanded);
    actions.openReview = call(&FlightBarController::openReview);
    actions.hide = [weak] {
        if (auto bar = weak.lock()) bar->setHidden(true);
    };
    actions.zoomMap = [weak](bool zoomIn) {
        if (auto bar = weak.lock()) bar->zoomMap(zoomIn);
    };
    actions.primary = [this] {
        // Decided by the tracking state at the moment of the press, not by the label drawn last.
        const bool running = tracking_.state && tracking_.state().isRunning;
        const auto& action = running ? tracking_.centerView : tracking_.startTracking;
        if (action) action();
    };
    actions.togglePause = tracking_.togglePause;
    actions.showAirport = tracking_.showAirport;
    // The panel's layout makes the view its child, so the panel deletes it and this pointer does
    // not own it.
    view_ = new FlightBarView(controller_->model(), std::move(actions));
    panel_ = std::make_unique<FlightBarPanel>(view_);
    panel_->onPointerEvent = [weak](bool overMap) {
        if (auto bar = weak.lock()) bar->takeMapFocus(overMap);
    };
    panel_->onWillHide = [this] {
        flightBarWillHide().notify({});
        if (onWillHide) onWillHide();
    };
    // The model notifies before it stores a value, so the redraw is posted; the
    // notices of one tick (at least one each) share a single redraw.
    modelObserver_ = controller_->model().changed().subscribe([this](FlightBarModel::Field) {
        // If a tick changes three fields, the first notice posts the redraw and the other two
        // return here. The queued call clears the flag before it redraws, so a change made during
        // that redraw posts another.
        if (refreshPending_) return;
        refreshPending_ = true;
        // The view is the context object, so Qt drops a pending redraw if the view is destroyed
        // first.
        QMetaObject::invokeMethod(
            view_,
            [this] {
                refreshPending_ = false;
                refresh();
            },
            Qt::QueuedConnection);
    });
    refresh();
}

// The members still exist while this body runs, so the observer is removed before the controller
// is released.
FlightBarHost::~FlightBarHost() { controller_->model().changed().unsubscribe(modelObserver_); }

void FlightBarHost::show() {
    controller_->show(*panel_);
    // Connecting again on a later show() would place the bar several times for one change.
    if (watchingScreens_) return;
    watchingScreens_ = true;
    // A monitor added or removed, or a resolution or panel change: place the bar again.
    std::weak_ptr<FlightBarController> weak = controller_;
    const auto place = [weak] {
        if (auto bar = weak.lock()) bar->layout(false);
    };
    const auto watch = [this, place](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, panel_.get(), place);
        QObject::connect(screen, &QScreen::availableGeometryChanged, panel_.get(), place);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, panel_.get(), [watch, place](QScreen* screen) {
        watch(screen);
        place();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, panel_.get(), place);
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, panel_.get(), place);
}

// Without a state function the view gets a default AppState.
void FlightBarHost::refresh() { view_->present(tracking_.state ? tracking_.state() : AppState{}); }

}  // namespace jovra
