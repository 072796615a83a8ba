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

// Any window of the application as it is shown or changes size, on a 1366 x 768 screen
// (the open bar at x 363-1003, y 360-760): wholly on the screen first. While the bar is
// open, one it covers moves clear where the screen has room for it, else where the bar
// covers less of it; one it leaves uncovered, or covers no less elsewhere, stays, kept on
// the screen. The About box, the feedback form and its shorter thanks, framed.
TEST(MainWindowPlacement, AnyWindowKeptOnTheScreenAndClearOfTheOpenBarWhereTheScreenHasRoom) {
    const G::ScreenMetrics screen{{0, 0, 1366, 768}, {0, 0, 1366, 768}};
    const auto position = G::Position::topOfScreen;
    const G::Rect trailingForm{904, 149, 462, 470};
    struct Case {
        const char* name;
        bool barOpen;
        G::Rect window;
        G::Rect kept;
    } cases[] = {
        {"about box, centred under the bar", true, {361, 302, 644, 164}, {361, 94, 644, 164}},
        {"feedback thanks, at the trailing edge under the bar", true, {904, 419, 462, 200}, {452, 76, 462, 200}},
        {"feedback form, centred: no room, less covered", true, {452, 149, 462, 470}, trailingForm},
        {"feedback form, at the trailing edge", true, trailingForm, trailingForm},
        {"feedback form, at the leading edge", true, {0, 149, 462, 470}, {0, 149, 462, 470}},
        {"beside the bar", true, {0, 300, 300, 300}, {0, 300, 300, 300}},
        {"below the bar", true, {361, 20, 644, 164}, {361, 20, 644, 164}},
        // Send Another grows the thanks, placed below the bar, downwards past the screen's
        // bottom: on the screen it would lie under the bar, which covers less of it where
        // the form opens.
        {"feedback form grown from the thanks below the bar", true, {452, -261, 462, 470}, trailingForm},
        {"feedback form past the trailing edge, under the bar", true, {1100, 149, 462, 470}, trailingForm},
        {"past the bottom beside the bar", true, {0, -100, 300, 300}, {0, 0, 300, 300}},
        {"bar closed: grown past the bottom", false, {452, -261, 462, 470}, {452, 0, 462, 470}},
        {"bar closed: past the leading edge", false, {-50, 300, 300, 300}, {0, 300, 300, 300}},
        {"bar closed: on the screen, where the bar would be", false, {452, 149, 462, 470}, {452, 149, 462, 470}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const G::Rect kept = MainWindowPlacement::keptClear(screen, position, c.window, c.barOpen);
        EXPECT_EQ(kept, c.kept) << kept.x << ", " << kept.y;
        EXPECT_TRUE(inside(kept, screen.visibleFrame));
    }
}

}  // namespace
