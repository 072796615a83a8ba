#include "flightbar/FlightBarController.h"

#include <cmath>

namespace jovra {

std::shared_ptr<FlightBarController> FlightBarController::make(std::shared_ptr<UserDefaults> defaults,
                                                               FlightBarSources& sources, FlightBarTimers& timers) {
    return std::shared_ptr<FlightBarController>(new FlightBarController(std::move(defaults), sources, timers));
}

FlightBarController::FlightBarController(std::shared_ptr<UserDefaults> defaults, FlightBarSources& sources,
                                         FlightBarTimers& timers)
    : model_(std::move(defaults)), sources_(sources), timers_(timers) {}

void FlightBarController::show(FlightBarWindow& window) {
    if (window_) return;
    window_ = &window;
    layout(false);
    window_->orderFront();
    startRefreshTimer();
}

void FlightBarController::layout(bool animated) {
    if (!window_) return;
    const auto screen = window_->mainScreen();
    if (!screen) return;
    const auto placement = FlightBarGeometry::place(*screen, model_.expanded(), model_.position());
    model_.setScreenHasNotch(placement.screenHasNotch);
    model_.setNotched(placement.notched);
    model_.setNotchWidth(placement.notchWidth);
    model_.setRowHeight(placement.rowHeight);
    window_->setLevel(placement.windowLevel, placement.shadow);
    if (window_->frame() == placement.frame) return;
    window_->setFrame(placement.frame, animated && !window_->reduceMotion() && window_->visible());
}

void FlightBarController::startRefreshTimer() {
    timers_.stopRepeating();
    if (model_.hidden()) return;  // a hidden bar has no ticks
    tick();
    // The tick above may have collapsed the bar and restarted the timer at its new rate.
    if (model_.hidden()) return;
    std::weak_ptr<FlightBarController> weak = weak_from_this();
    timers_.startRepeating(model_.expanded() ? kExpandedTickSec : kCollapsedTickSec, [weak] {
        if (auto self = weak.lock()) self->tick();
    });
}

bool FlightBarController::pointerInside() {
    return window_ && window_->frame().contains(window_->mouseX(), window_->mouseY());
}

void FlightBarController::tick() {
    const double now = timers_.uptime();
    auto flight = sources_.flightSnapshot();
    auto review = sources_.reviewStatus();
    model_.update(flight, review, now);
    if (!window_) {
        pointerAwaySince_.reset();
        return;
    }
    const bool inside = pointerInside();
    updateMapFocus(inside);
    if (model_.expanded() && !model_.pinned() && !inside) {
        if (!pointerAwaySince_) {
            pointerAwaySince_ = now;
        } else if (now - *pointerAwaySince_ >= kPointerAwaySec) {
            setExpanded(false);
        }
        return;
    }
    pointerAwaySince_.reset();
}

void FlightBarController::setHidden(bool hidden) {
    if (!window_ || hidden == model_.hidden()) return;
    model_.setHidden(hidden);
    std::weak_ptr<FlightBarController> weak = weak_from_this();
    if (hidden) {
        window_->postWillHide();
        window_->setMapFocus(false);
        timers_.stopRepeating();
        window_->fade(0, [weak] {
            // Shown again before the fade ended: the bar stays.
            if (auto self = weak.lock(); self && self->model_.hidden()) self->window_->orderOut();
        });
        showToast();
        return;
    }
    window_->hideToast();
    toastUp_ = false;
    layout(false);
    window_->setAlpha(0);
    window_->orderFront();
    window_->fade(1, {});
    startRefreshTimer();
}

void FlightBarController::setExpanded(bool expanded) {
    if (model_.hidden()) setHidden(false);
    if (expanded == model_.expanded()) return;
    model_.setExpanded(expanded);
    pointerAwaySince_.reset();
    updateMapFocus(true);
    layout(true);
    startRefreshTimer();
}

void FlightBarController::setPosition(FlightBarGeometry::Position position) {
    if (position == model_.position()) return;
    model_.setPosition(position);
    layout(false);
}

void FlightBarController::openReview() {
    model_.setPane(FlightBarModel::Pane::review);
    setExpanded(true);
}

bool FlightBarController::mapIsShowing() const {
    return model_.expanded() && model_.pane() == FlightBarModel::Pane::map;
}

void FlightBarController::takeMapFocus(bool overMap) {
    if (!window_ || window_->isKey() || !mapIsShowing() || model_.hidden() || !overMap) return;
    window_->setMapFocus(true);
    window_->makeKey();
}

void FlightBarController::updateMapFocus(bool pointerInside) {
    if (!window_ || !(window_->isKey() || window_->mapFocus())) return;
    if (pointerInside && mapIsShowing() && !model_.hidden()) return;
    window_->setMapFocus(false);
    if (window_->isKey()) {
        // Ordering out and in again gives up key status while the bar stays on screen.
        window_->orderOut();
        if (!model_.hidden()) window_->orderFront();
    }
}

void FlightBarController::zoomMap(bool zoomIn) {
    if (!window_) return;
    const auto distance = window_->mapDistance();
    if (!distance) return;
    if (const auto next = zoomedDistance(*distance, zoomIn)) window_->setMapDistance(*next);
}

std::optional<double> FlightBarController::zoomedDistance(double from, bool zoomIn) {
    if (!std::isfinite(from) || from <= 0) return std::nullopt;
    double next = from * (zoomIn ? 0.5 : 2.0);
    if (next < kMinMapDistance) next = kMinMapDistance;
    if (next > kMaxMapDistance) next = kMaxMapDistance;
    if (!(std::fabs(next - from) > std::fmax(5.0, 0.005 * from))) return std::nullopt;
    return next;
}

void FlightBarController::showToast() {
    window_->hideToast();
    toastUp_ = false;
    const auto screen = window_->mainScreen();
    if (!screen) return;
    window_->showToast(FlightBarGeometry::toastFrame(*screen));
    toastUp_ = true;
    const unsigned generation = ++toastGeneration_;
    std::weak_ptr<FlightBarController> weak = weak_from_this();
    timers_.after(kToastLifetimeSec, [weak, generation] {
        auto self = weak.lock();
        // A toast replaced or dismissed meanwhile is left alone.
        if (!self || !self->toastUp_ || self->toastGeneration_ != generation) return;
        self->window_->fadeOutToast();
        self->toastUp_ = false;
    });
}

}  // namespace jovra
