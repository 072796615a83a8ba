#pragma once

#include "tracking/AppState.h"
#include "flightbar/FlightBarController.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace jovra {

class FlightBarPanel;
class QtFlightBarTimers;
class FlightBarView;
class UserDefaults;

// The whole Flight Bar for the application: controller, model, floating panel and
// views. Create it once the application model exists, then call show().
class FlightBarHost {
public:
    struct Tracking {
        std::function<AppState()> state;
        std::function<void()> startTracking;
        std::function<void()> centerView;
        std::function<void()> togglePause;
        std::function<void(const std::string&)> showAirport;
    };

    FlightBarHost(std::shared_ptr<UserDefaults> defaults, FlightBarSources& sources, Tracking tracking);
    ~FlightBarHost();

    void show();
    // Redraw after the application's tracking state changed (ticks redraw anyway).
    void refresh();

    FlightBarController& controller() { return *controller_; }
    FlightBarModel& model() { return controller_->model(); }
    FlightBarView& view() { return *view_; }
    FlightBarPanel& panel() { return *panel_; }
    // Posted before the bar hides (the approach replay pauses on it).
    std::function<void()> onWillHide;

private:
    Tracking tracking_;
    std::unique_ptr<QtFlightBarTimers> timers_;
    std::shared_ptr<FlightBarController> controller_;
    FlightBarView* view_;
    std::unique_ptr<FlightBarPanel> panel_;
    std::size_t modelObserver_ = 0;
    bool refreshPending_ = false;
    bool watchingScreens_ = false;
};

}  // namespace jovra
