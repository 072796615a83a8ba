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

}  // namespace
