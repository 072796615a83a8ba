#pragma once

#include "flightbar/FlightBarControl.h"
#include "flightbar/BlackBoxStatus.h"
#include "flightbar/FlightBarGeometry.h"
#include "flightbar/FlightBarModel.h"
#include "link/FlightFeed.h"

#include <functional>
#include <memory>
#include <optional>

namespace jovra {

class UserDefaults;

// Where the bar's data comes from: copies taken under their owners' locks, one after
// the other. No review status means there is no Pilot Review.
class FlightBarSources {
public:
    virtual ~FlightBarSources() = default;
    virtual FlightFeed::Snapshot flightSnapshot() = 0;
    virtual std::optional<BlackBoxStatus> reviewStatus() = 0;
};

// The clock and the timers of the main thread.
class FlightBarTimers {
public:
    virtual ~FlightBarTimers() = default;
    virtual double uptime() = 0;
    // One repeating timer; starting it again replaces the previous one.
    virtual void startRepeating(double intervalSec, std::function<void()> fire) = 0;
    virtual void stopRepeating() = 0;
    virtual void after(double delaySec, std::function<void()> fire) = 0;
};

// The floating panel and its toast as the controller drives them. Rectangles are in
// bottom-left screen coordinates (FlightBarGeometry::Rect).
class FlightBarWindow {
public:
    virtual ~FlightBarWindow() = default;
    virtual std::optional<FlightBarGeometry::ScreenMetrics> mainScreen() = 0;
    virtual FlightBarGeometry::Rect frame() = 0;
    // Sets the frame (gliding for 0.22 s when `animated`) and refreshes the shadow.
    virtual void setFrame(const FlightBarGeometry::Rect& frame, bool animated) = 0;
    virtual void setLevel(int level, bool shadow) = 0;
    virtual bool visible() = 0;
    virtual bool reduceMotion() = 0;
    virtual double mouseX() = 0;
    virtual double mouseY() = 0;
    // Fades the panel's opacity over 0.18 s (at once with reduce motion), then calls `done`.
    virtual void fade(double alpha, std::function<void()> done) = 0;
    virtual void setAlpha(double alpha) = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isKey() = 0;
    virtual bool mapFocus() = 0;
    // While set the panel may take keyboard focus; `makeKey` asks for it.
    virtual void setMapFocus(bool focus) = 0;
    virtual void makeKey() = 0;
    virtual void showToast(const FlightBarGeometry::Rect& frame) = 0;
    virtual void hideToast() = 0;
    virtual void fadeOutToast() = 0;
    // Tells observers (the approach replay) that the bar is about to hide.
    virtual void postWillHide() = 0;
    // The moving map's camera distance in metres, none without a map on screen.
    virtual std::optional<double> mapDistance() = 0;
    virtual void setMapDistance(double metres) = 0;
};

// Owns the bar's model, keeps it fresh with a tick whose rate follows the bar's size,
// collapses an expanded bar the pointer has left, hides and shows it with a toast,
// lends the panel focus while the map is worked, and places the panel on the screen.
// Main thread only; every callback holds the controller weakly.
class FlightBarController : public FlightBarControl, public std::enable_shared_from_this<FlightBarController> {
public:
    static constexpr double kExpandedTickSec = 0.1;
    static constexpr double kCollapsedTickSec = 1.0;
    static constexpr double kPointerAwaySec = 4.0;
    static constexpr double kToastLifetimeSec = 2.5;
    static constexpr double kMinMapDistance = 600;
    static constexpr double kMaxMapDistance = 400000;

    static std::shared_ptr<FlightBarController> make(std::shared_ptr<UserDefaults> defaults, FlightBarSources& sources,
                                                     FlightBarTimers& timers);

    FlightBarModel& model() override { return model_; }

    // Takes the panel, places it, brings it to the front and starts the tick. Once.
    void show(FlightBarWindow& window);
    void layout(bool animated);
    void startRefreshTimer();
    void tick();
    void setHidden(bool hidden) override;
    void setExpanded(bool expanded) override;
    void setPosition(FlightBarGeometry::Position position) override;
    void toggleExpanded() { setExpanded(!model_.expanded()); }
    // The black-box chip: the review tab, expanded.
    void openReview();
    bool mapIsShowing() const;
    // A click, scroll or pinch on the panel; `overMap` says whether it hit the map.
    void takeMapFocus(bool overMap);
    void updateMapFocus(bool pointerInside);
    void zoomMap(bool zoomIn);

    // Half or double the distance within 600...400000 m; none when that changes
    // next to nothing (a zoom at a limit) or the distance is unusable.
    static std::optional<double> zoomedDistance(double from, bool zoomIn);

private:
    FlightBarController(std::shared_ptr<UserDefaults> defaults, FlightBarSources& sources, FlightBarTimers& timers);
    void showToast();
    bool pointerInside();

    FlightBarModel model_;
    FlightBarSources& sources_;
    FlightBarTimers& timers_;
    FlightBarWindow* window_ = nullptr;
    std::optional<double> pointerAwaySince_;
    bool toastUp_ = false;
    unsigned toastGeneration_ = 0;
};

}  // namespace jovra
