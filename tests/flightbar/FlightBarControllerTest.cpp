#include "flightbar/FlightBarController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace jovra;
using namespace jovra::FlightBarGeometry;

// A 14-inch notched screen: 204-point housing, 38-point menu-bar strip.
ScreenMetrics notchedScreen() { return {{0, 0, 1512, 982}, {0, 0, 1512, 945}, 38, 204}; }

TEST(FlightBarGeometryTest, FramesBesideTheNotchAndFloating) {
    EXPECT_EQ(notchWidth(1512, 38, 654, 654), 204);
    EXPECT_EQ(notchWidth(1512, 38, 800, 800), 0);  // side areas wider than the screen
    EXPECT_EQ(notchWidth(1512, 0, 654, 654), 0);
    EXPECT_EQ(notchWidth(1512, 38, std::nullopt, 654), 0);

    const auto beside = place(notchedScreen(), false, Position::besideNotch);
    EXPECT_EQ(beside.frame, (Rect{432, 944, 648, 38}));
    EXPECT_TRUE(beside.notched);
    EXPECT_EQ(beside.windowLevel, 25);
    EXPECT_FALSE(beside.shadow);
    EXPECT_EQ(beside.rowHeight, 38);
    EXPECT_EQ(frame(notchedScreen(), true, Position::besideNotch), (Rect{432, 582, 648, 400}));

    const auto top = place(notchedScreen(), false, Position::topOfScreen);
    EXPECT_TRUE(top.screenHasNotch);
    EXPECT_FALSE(top.notched);
    EXPECT_EQ(top.notchWidth, 0);
    EXPECT_EQ(top.rowHeight, 36);
    EXPECT_EQ(top.windowLevel, 3);
    EXPECT_TRUE(top.shadow);
    EXPECT_EQ(top.frame, (Rect{476, 901, 560, 36}));
    EXPECT_EQ(frame(notchedScreen(), true, Position::topOfScreen), (Rect{436, 537, 640, 400}));

    ScreenMetrics small = notchedScreen();
    small.notchWidth = 100;
    EXPECT_EQ(frame(small, true, Position::besideNotch).width, 640);
    // Mid x 755.5 − 280 = 475.5 rounds away from zero.
    ScreenMetrics odd{{0, 0, 1511, 900}, {0, 0, 1511, 875}, 0, 0};
    EXPECT_EQ(frame(odd, false, Position::besideNotch).x, 476);
    EXPECT_EQ(toastFrame(notchedScreen()), (Rect{646, 909, 220, 28}));
}

// The main window (outer size 382 × 720) opens where the expanded bar leaves it
// uncovered; a screen with no room for both gets it at the edge the bar covers least.
TEST(FlightBarGeometryTest, AWindowOpensClearOfTheBarsArea) {
    struct Case {
        const char* screen;
        ScreenMetrics metrics;
        Rect window;
        double covered;  // how much of the window's width the bar covers
    } cases[] = {
        // Below the bar, centred in the space left.
        {"2560x1440", {{0, 0, 2560, 1440}, {0, 0, 2560, 1440}, 0, 0}, {1089, 152, 382, 720}, 0},
        // Left of it, halfway to the screen's edge.
        {"1920x1080", {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 0, 0}, {125, 180, 382, 720}, 0},
        // A panel at the top: below the visible area, still on screen.
        {"1920x1080 with a panel", {{0, 0, 1920, 1080}, {0, 0, 1920, 1048}, 0, 0}, {125, 164, 382, 720}, 0},
        // 363 pixels each side: only the window's right margin (20) goes under the bar.
        {"1366x768", {{0, 0, 1366, 768}, {0, 0, 1366, 768}, 0, 0}, {0, 24, 382, 720}, 19},
        // Taller than the visible area: its top stays on screen.
        {"1024x600", {{0, 0, 1024, 600}, {0, 0, 1024, 600}, 0, 0}, {0, -120, 382, 720}, 190},
    };
    for (const auto& c : cases) {
        const Rect window = clearOfBar(c.metrics, Position::topOfScreen, 382, 720);
        EXPECT_EQ(window, c.window) << c.screen;
        const Rect bar = frame(c.metrics, true, Position::topOfScreen);
        const bool apart = window.maxY() <= bar.y || window.x + window.width <= bar.x;
        EXPECT_EQ(apart ? 0 : window.x + window.width - bar.x, c.covered) << c.screen;
    }
}

struct FakeTimers : FlightBarTimers {
    double clock = 100;
    std::optional<double> interval;
    std::function<void()> repeating;
    std::vector<std::pair<double, std::function<void()>>> later;
    double uptime() override { return clock; }
    void startRepeating(double i, std::function<void()> f) override { interval = i, repeating = std::move(f); }
    void stopRepeating() override { interval.reset(), repeating = nullptr; }
    void after(double d, std::function<void()> f) override { later.emplace_back(d, std::move(f)); }
    void fire(double step) {
        clock += step;
        if (repeating) {
            auto f = repeating;
            f();
        }
    }
};

struct FakeSources : FlightBarSources {
    FlightFeed::Snapshot flight;
    std::optional<BlackBoxStatus> review;
    FlightFeed::Snapshot flightSnapshot() override { return flight; }
    std::optional<BlackBoxStatus> reviewStatus() override { return review; }
};

struct FakeWindow : FlightBarWindow {
    std::optional<ScreenMetrics> screen = notchedScreen();
    Rect current;
    int frameSets = 0;
    bool lastAnimated = false;
    bool shown = false;
    bool reduce = false;
    double mx = 0, my = 0;
    bool key = false, focus = false;
    int toasts = 0, toastHides = 0, toastFades = 0, willHides = 0, fades = 0, orderOuts = 0;
    std::function<void()> pendingFade;
    std::optional<double> distance;
    std::optional<ScreenMetrics> mainScreen() override { return screen; }
    Rect frame() override { return current; }
    void setFrame(const Rect& f, bool animated) override { current = f, ++frameSets, lastAnimated = animated; }
    void setLevel(int, bool) override {}
    bool visible() override { return shown; }
    bool reduceMotion() override { return reduce; }
    double mouseX() override { return mx; }
    double mouseY() override { return my; }
    void fade(double, std::function<void()> done) override { ++fades, pendingFade = std::move(done); }
    void setAlpha(double) override {}
    void orderFront() override { shown = true; }
    void orderOut() override { shown = false, key = false, ++orderOuts; }
    bool isKey() override { return key; }
    bool mapFocus() override { return focus; }
    void setMapFocus(bool f) override { focus = f; }
    void makeKey() override { key = focus; }
    void showToast(const Rect&) override { ++toasts; }
    void hideToast() override { ++toastHides; }
    void fadeOutToast() override { ++toastFades; }
    void postWillHide() override { ++willHides; }
    std::optional<double> mapDistance() override { return distance; }
    void setMapDistance(double d) override { distance = d; }
    void pointerInside() { mx = current.midX(), my = current.y + 1; }
    void pointerOutside() { mx = 5, my = 5; }
};

class FlightBarControllerTest : public ::testing::Test {
protected:
    FakeTimers timers;
    FakeSources sources;
    FakeWindow window;
    std::shared_ptr<FlightBarController> bar = FlightBarController::make(nullptr, sources, timers);
};

TEST_F(FlightBarControllerTest, TicksWithoutAPanelAndKeepsTheEmptyReviewWithoutAReview) {
    int notices = 0;
    bar->model().changed().subscribe([&](FlightBarModel::Field) { ++notices; });
    bar->tick();
    bar->tick();
    EXPECT_EQ(notices, 2);  // only `now`, once per tick
    sources.flight.statusAt = 99;
    bar->tick();
    EXPECT_EQ(bar->model().flight().statusAt, 99);
    EXPECT_EQ(bar->model().review(), BlackBoxStatus{});
    sources.review = BlackBoxStatus{BlackBoxStatus::Kind::recorded, 0};
    bar->tick();
    EXPECT_EQ(bar->model().review().kind, BlackBoxStatus::Kind::recorded);
    bar->setHidden(true);  // no panel: nothing happens
    EXPECT_FALSE(bar->model().hidden());
}

TEST_F(FlightBarControllerTest, ShowPlacesTheBarAndTicksAtTheRateOfItsSize) {
    bar->show(window);
    EXPECT_EQ(window.current, (Rect{432, 944, 648, 38}));
    EXPECT_TRUE(bar->model().notched());
    EXPECT_EQ(timers.interval, 1.0);
    const int sets = window.frameSets;
    bar->layout(false);
    EXPECT_EQ(window.frameSets, sets);  // unchanged target: the window is left alone

    window.pointerInside();
    bar->setExpanded(true);
    EXPECT_EQ(timers.interval, 0.1);
    EXPECT_TRUE(window.lastAnimated);
    EXPECT_EQ(window.current.height, 400);

    bar->setPosition(Position::topOfScreen);
    EXPECT_EQ(window.current, (Rect{436, 537, 640, 400}));
    EXPECT_FALSE(bar->model().notched());
}

TEST_F(FlightBarControllerTest, CollapsesFourSecondsAfterThePointerLeftUnlessPinned) {
    bar->show(window);
    window.pointerInside();
    bar->setExpanded(true);
    // Ticks 1/8 s apart keep the clock exact.
    const double step = 0.125;
    window.pointerOutside();
    timers.fire(step);  // the first tick outside records the time
    for (int i = 0; i < 31; ++i) timers.fire(step);
    EXPECT_TRUE(bar->model().expanded());
    timers.fire(step);
    EXPECT_FALSE(bar->model().expanded());
    EXPECT_EQ(timers.interval, 1.0);

    window.pointerInside();
    bar->setExpanded(true);
    bar->model().setPinned(true);
    window.pointerOutside();
    for (int i = 0; i < 100; ++i) timers.fire(step);
    EXPECT_TRUE(bar->model().expanded());
    bar->model().setPinned(false);
    timers.fire(step);
    for (int i = 0; i < 31; ++i) timers.fire(step);
    EXPECT_TRUE(bar->model().expanded());
    // A pointer that comes back restarts the count.
    window.pointerInside();
    timers.fire(step);
    window.pointerOutside();
    for (int i = 0; i < 32; ++i) timers.fire(step);
    EXPECT_TRUE(bar->model().expanded());
    timers.fire(step);
    EXPECT_FALSE(bar->model().expanded());
}

TEST_F(FlightBarControllerTest, HidingFadesOutWithOneToastAndShowingCancelsIt) {
    bar->show(window);
    bar->setHidden(true);
    bar->setHidden(true);
    EXPECT_EQ(window.willHides, 1);
    EXPECT_EQ(window.toasts, 1);
    EXPECT_EQ(window.fades, 1);
    EXPECT_FALSE(timers.interval);
    const double now = bar->model().now();
    timers.fire(5);
    EXPECT_EQ(bar->model().now(), now);  // no ticks while hidden

    // Shown again before the fade ended: its completion leaves the bar on screen.
    auto hideDone = window.pendingFade;
    bar->setHidden(false);
    hideDone();
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(timers.interval, 1.0);
    ASSERT_EQ(timers.later.size(), 1u);
    timers.later[0].second();  // the old toast's expiry finds it gone
    EXPECT_EQ(window.toastFades, 0);

    bar->setHidden(true);
    window.pendingFade();
    EXPECT_FALSE(window.shown);
    timers.later.back().second();
    EXPECT_EQ(window.toastFades, 1);

    // Expanding a hidden bar shows it first.
    bar->setExpanded(true);
    EXPECT_FALSE(bar->model().hidden());
    EXPECT_EQ(timers.interval, 0.1);
}

TEST_F(FlightBarControllerTest, MapFocusOnlyOverTheShownMapAndDroppedWhenThePointerLeaves) {
    bar->show(window);
    bar->takeMapFocus(true);
    EXPECT_FALSE(window.key);  // collapsed: no map on screen
    window.pointerInside();
    bar->model().setPane(FlightBarModel::Pane::map);
    bar->setExpanded(true);
    bar->takeMapFocus(false);
    EXPECT_FALSE(window.key);
    bar->takeMapFocus(true);
    EXPECT_TRUE(window.key);
    timers.fire(0.1);
    EXPECT_TRUE(window.key);
    window.pointerOutside();
    timers.fire(0.1);
    EXPECT_FALSE(window.key);
    EXPECT_FALSE(window.focus);
    EXPECT_TRUE(window.shown);  // ordered out and straight back in
}

TEST_F(FlightBarControllerTest, ZoomRule) {
    struct Case {
        double from;
        bool in;
        std::optional<double> want;
    } cases[] = {{4000, true, 2000}, {4000, false, 8000},      {1000, true, 600},
                 {600, true, {}},    {400000, false, {}},      {300000, false, 400000},
                 {0, true, {}},      {std::nan(""), true, {}}, {602, true, {}}};
    for (const auto& c : cases) EXPECT_EQ(FlightBarController::zoomedDistance(c.from, c.in), c.want) << c.from;

    bar->zoomMap(true);  // no panel
    bar->show(window);
    bar->zoomMap(true);  // no map
    EXPECT_FALSE(window.distance);
    window.distance = 4000;
    bar->zoomMap(false);
    EXPECT_EQ(window.distance, 8000);
}

TEST_F(FlightBarControllerTest, OpenReviewSelectsTheReviewTabAndExpands) {
    bar->show(window);
    bar->model().setPane(FlightBarModel::Pane::map);
    bar->openReview();
    EXPECT_EQ(bar->model().pane(), FlightBarModel::Pane::review);
    EXPECT_TRUE(bar->model().expanded());
}

}  // namespace
