#include "app/MainWindowPlacement.h"

#include <gtest/gtest.h>

namespace {

using namespace jovra;
namespace G = FlightBarGeometry;

bool intersects(const G::Rect& a, const G::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.maxY() && b.y < a.maxY();
}

bool inside(const G::Rect& r, const G::Rect& area) {
    return r.x >= area.x && r.x + r.width <= area.x + area.width && r.y >= area.y && r.maxY() <= area.maxY();
}

// The main window's outer size: the panel, its menu bar and a title bar.
constexpr double kWidth = 380;
constexpr double kHeight = 720;

TEST(MainWindowPlacement, ClearOfTheExpandedBarWhereTheScreenHasRoom) {
    for (const auto position : {G::Position::topOfScreen, G::Position::besideNotch}) {
        const G::ScreenMetrics screen{{0, 0, 1920, 1080}, {0, 0, 1920, 1052}};
        const auto window = MainWindowPlacement::frame(screen, position, kWidth, kHeight);
        EXPECT_FALSE(intersects(window, G::frame(screen, true, position)));
        EXPECT_TRUE(inside(window, screen.visibleFrame));
    }
}

// 1366 × 768 has room beside the collapsed bar but not beside the expanded one: the
// window's title bar keeps its trailing end, where its buttons are, out from under it.
TEST(MainWindowPlacement, WithoutRoomTheTitleBarButtonsStayUncovered) {
    for (const double topPanel : {0.0, 32.0}) {
        const G::ScreenMetrics screen{{0, 0, 1366, 768}, {0, 0, 1366, 768 - topPanel}};
        const auto position = G::Position::topOfScreen;
        const auto window = MainWindowPlacement::frame(screen, position, kWidth, kHeight);
        EXPECT_TRUE(inside(window, screen.visibleFrame)) << topPanel;
        EXPECT_FALSE(intersects(window, G::frame(screen, false, position))) << topPanel;
        const G::Rect buttons{window.x + window.width - 120, window.maxY() - 40, 120, 40};
        EXPECT_FALSE(intersects(buttons, G::frame(screen, true, position))) << topPanel;
    }
}

// Taller than the screen: the title bar stays on it.
TEST(MainWindowPlacement, AnOversizedWindowKeepsItsTitleBarOnScreen) {
    const G::ScreenMetrics screen{{0, 0, 1024, 600}, {0, 0, 1024, 600}};
    const auto window = MainWindowPlacement::frame(screen, G::Position::topOfScreen, kWidth, kHeight);
    EXPECT_EQ(window.maxY(), 600);
    EXPECT_EQ(window.x + window.width, 1024);
}

// Any window of the application while the bar is open over a 1366 x 768 screen (bar at
// x 363-1003, y 360-760): one it covers moves clear where the screen has room for it,
// else where the bar covers less of it; one it leaves uncovered, or covers no less
// elsewhere, stays. The About box, the feedback form and its shorter thanks, framed.
TEST(MainWindowPlacement, AnyWindowKeptClearOfTheOpenBarWhereTheScreenHasRoom) {
    const G::ScreenMetrics screen{{0, 0, 1366, 768}, {0, 0, 1366, 768}};
    const auto position = G::Position::topOfScreen;
    const G::Rect bar = G::frame(screen, true, position);
    struct Case {
        const char* name;
        G::Rect window;
        bool moves;
        bool clear;  // uncovered where it ends
    } cases[] = {
        {"about box, centred under the bar", {361, 302, 644, 164}, true, true},
        {"feedback thanks, at the trailing edge under the bar", {904, 419, 462, 200}, true, true},
        {"feedback form, centred: no room, less covered", {452, 149, 462, 470}, true, false},
        {"feedback form, at the trailing edge", {904, 149, 462, 470}, false, false},
        {"feedback form, at the leading edge", {0, 149, 462, 470}, false, false},
        {"beside the bar", {0, 300, 300, 300}, false, true},
        {"below the bar", {361, 20, 644, 164}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const G::Rect kept = MainWindowPlacement::keptClear(screen, position, c.window);
        EXPECT_EQ(kept != c.window, c.moves);
        EXPECT_EQ(G::overlap(kept, bar) == 0, c.clear);
        EXPECT_LE(G::overlap(kept, bar), G::overlap(c.window, bar));
        EXPECT_EQ(kept.width, c.window.width);
        EXPECT_EQ(kept.height, c.window.height);
        EXPECT_TRUE(inside(kept, screen.visibleFrame));
        if (c.moves) {
            EXPECT_EQ(kept, MainWindowPlacement::frame(screen, position, c.window.width, c.window.height));
        }
    }
}

}  // namespace
