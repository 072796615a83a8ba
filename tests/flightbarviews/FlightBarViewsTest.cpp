#include "flightbar/FeedSources.h"
#include "flightbar/views/BarButton.h"
#include "flightbar/views/BarPaint.h"
#include "flightbar/views/FlightBarHost.h"
#include "flightbar/views/FlightBarPanel.h"
#include "flightbar/views/FlightBarView.h"
#include "flightbar/views/MapPane.h"
#include "flightbar/views/RunwaysPane.h"
#include "sys/dispatch/Uptime.h"
#include "tests/support/Eventually.h"

#include <QAccessible>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace jovra;

// Runs the event loop until `done`, for a glide or a timer to play out.
template <class Done>
bool settles(Done done) {
    return QTest::qWaitFor(done, static_cast<int>(test::kPatience.count()));
}

QApplication& app() {
    static int argc = 1;
    static char name[] = "test_flightbarviews";
    static char* argv[] = {name, nullptr};
    // Offscreen always: the shared test display belongs to the hot-key tests.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: QtTest's pointing devices must not outlive it at exit.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

constexpr const char* kNoStatusChip = "no status chip";

// What a screen reader is told a widget is called.
std::string spokenName(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).toStdString();
}

struct Sources : FlightBarSources {
    FlightFeed::Snapshot flight;
    std::optional<BlackBoxStatus> blackBox;
    FlightFeed::Snapshot flightSnapshot() override { return flight; }
    std::optional<BlackBoxStatus> reviewStatus() override { return blackBox; }
};

// Tracking that runs with the link up, centred or not, with the face and camera given.
AppState running(bool centred, FaceState face, CameraStatus camera = CameraStatus::live("cam")) {
    AppState s;
    s.isRunning = true;
    s.isCentered = centred;
    s.face = face;
    s.camera = std::move(camera);
    s.link = LinkState::connected;
    return s;
}

// Every status chip the row shows, by its words, with a state that shows it.
std::vector<std::pair<std::string, AppState>> statusChips() {
    AppState paused = running(true, FaceState::tracking);
    paused.isPaused = true;
    AppState noReply = running(true, FaceState::tracking);
    noReply.link = LinkState::notResponding;
    return {
        {"OFF", AppState{}},
        {"READY", running(false, FaceState::tracking)},
        {"SEARCHING", running(false, FaceState::searching)},
        {"PAUSED", paused},
        {"FACE LOST", running(true, FaceState::lost)},
        {"TRACKING", running(true, FaceState::tracking)},
        {kNoStatusChip, noReply},
        {"NO CAMERA", running(true, FaceState::tracking, CameraStatus::of(CameraStatus::Kind::noCamera))},
        {"CAMERA DISCONNECTED",
         running(false, FaceState::searching, CameraStatus::of(CameraStatus::Kind::disconnected))},
        {"CAMERA STOPPED", running(true, FaceState::tracking, CameraStatus::failed("Internal data stream error."))},
    };
}

// Every chip in the second place: X-PLANE, else the black box's.
const std::pair<const char*, BlackBoxStatus> kSecondChips[] = {
    {"X-PLANE", BlackBoxStatus{BlackBoxStatus::Kind::idle}},
    {"FINALISING 01:05", BlackBoxStatus{BlackBoxStatus::Kind::finalising, 65}},
    {"FINALISING 100:00", BlackBoxStatus{BlackBoxStatus::Kind::finalising, 6000}},
    {"FLIGHT RECORDED", BlackBoxStatus{BlackBoxStatus::Kind::recorded}},
};

class FlightBarViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        tracking.state = [this] { return state; };
        tracking.startTracking = [this] { ++starts; };
        tracking.centerView = [this] { ++centres; };
        tracking.togglePause = [this] { ++pauses; };
        tracking.showAirport = [this](const std::string& ident) { shown.push_back(ident); };
        host = std::make_unique<FlightBarHost>(nullptr, sources, tracking);
    }

    // The expanded bar on its map, the aircraft at 47° N 8° E on a track of 090.
    MapPane* showMap() {
        sources.flight.position = FlightFeed::Position{47, 8, 90.0};
        host->show();
        host->model().setPane(FlightBarModel::Pane::map);
        host->controller().setExpanded(true);
        host->refresh();
        QApplication::processEvents();
        return host->view().mapPane();
    }

    // The row's chips (found as what a screen reader reads of them) left to right, and its buttons.
    struct Row {
        std::vector<QWidget*> chips;
        std::vector<QWidget*> buttons;
    };
    // The bar's row once it shows `app` beside the black box `box`, with a fresh link.
    Row showRow(const AppState& app, const BlackBoxStatus& box) {
        state = app;
        sources.blackBox = box;
        sources.flight.statusAt = uptime();
        host->controller().tick();
        host->refresh();
        QApplication::processEvents();
        FlightBarView& view = host->view();
        Row row;
        for (QWidget* w : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisibleTo(&view) || w->geometry().top() >= 36) continue;
            (dynamic_cast<BarButton*>(w) ? row.buttons : row.chips).push_back(w);
        }
        std::sort(row.chips.begin(), row.chips.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        return row;
    }

    Sources sources;
    AppState state;
    FlightBarHost::Tracking tracking;
    int starts = 0, centres = 0, pauses = 0;
    std::vector<std::string> shown;
    std::unique_ptr<FlightBarHost> host;
};

TEST_F(FlightBarViewsTest, PanelIsAFramelessToolOnTopThatTakesNoFocusAtTheTopCentre) {
    host->show();
    QApplication::processEvents();
    FlightBarPanel& panel = host->panel();
    EXPECT_TRUE(panel.isVisible());
    const auto flags = panel.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel.geometry().size(), QSize(560, 36));
    EXPECT_EQ(panel.geometry().top(), available.top() + 8);
    EXPECT_NEAR(panel.geometry().center().x(), screen.center().x(), 1);

    host->controller().setExpanded(true);
    EXPECT_TRUE(settles([&] { return panel.geometry().size() == QSize(640, 400); })) << panel.geometry().width();
    EXPECT_EQ(panel.geometry().top(), available.top() + 8);

    host->controller().setHidden(true);
    EXPECT_TRUE(panel.toast()->isVisible());
    EXPECT_TRUE(settles([&] { return !panel.isVisible(); }));
    host->controller().setHidden(false);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(panel.toast()->isVisible());
}

// A screen reader meets the panel as a window and the hidden bar's toast as a notification
// that says what it shows, not as unnamed fillers.
TEST_F(FlightBarViewsTest, WindowsReadAsAWindowAndANotification) {
    host->show();
    QApplication::processEvents();
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(&host->panel());
    EXPECT_EQ(panel->role(), QAccessible::Window);
    EXPECT_EQ(panel->text(QAccessible::Name).toStdString(), "Flight Bar");
    QAccessibleInterface* toast = QAccessible::queryAccessibleInterface(host->panel().toast());
    EXPECT_EQ(toast->role(), QAccessible::Notification);
    EXPECT_EQ(toast->text(QAccessible::Name).toStdString(), "Flight Bar hidden Ctrl+Alt+N");
}

// Until the Pilot Review supplies its pane, the review tab's stand-in reads as the title
// and message it shows, not as a filler that a screen reader passes over.
TEST_F(FlightBarViewsTest, TheReviewTabsStandInReadsAsWhatItShows) {
    host->show();
    host->model().setPane(FlightBarModel::Pane::review);
    host->controller().setExpanded(true);
    host->refresh();
    QApplication::processEvents();
    const QString spoken = "PILOT REVIEW Your recorded flights and pilot rating appear here.";
    int found = 0;
    for (QWidget* widget : host->panel().findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->accessibleName().startsWith("PILOT REVIEW")) continue;
        ++found;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(widget)->role(), QAccessible::StaticText);
        EXPECT_EQ(spokenName(widget), spoken.toStdString());
    }
    EXPECT_EQ(found, 1);
}

// Working the map lends the panel focus and takes it back without unmapping the
// window: no flicker, and the window manager keeps its workspace and stacking.
TEST_F(FlightBarViewsTest, MapFocusChangesWithoutHidingThePanel) {
    host->show();
    QApplication::processEvents();
    FlightBarPanel& panel = host->panel();
    struct CountHides : QObject {
        int hides = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide) ++hides;
            return false;
        }
    } counter;
    panel.installEventFilter(&counter);
    for (const bool focus : {true, false, true}) {
        panel.setMapFocus(focus);
        QApplication::processEvents();
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus), !focus);
        EXPECT_EQ(panel.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus), !focus);
    }
    EXPECT_EQ(counter.hides, 0);
    panel.removeEventFilter(&counter);
}

// The panel is almost never the active window, yet its buttons explain themselves.
TEST_F(FlightBarViewsTest, TooltipsShowWhileThePanelIsNotActive) {
    host->show();
    QWidget other;  // the window the user works in
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    ASSERT_FALSE(host->panel().isActiveWindow());
    BarButton* pause = host->view().pauseButton();
    QTest::mouseMove(pause, pause->rect().center());
    ASSERT_TRUE(settles([] { return QToolTip::isVisible(); }));  // shown after a rest
    EXPECT_EQ(QToolTip::text().toStdString(), "Pause \u2014 Ctrl+Alt+P");
    QToolTip::hideText();
}

// At the bar's narrowest, every status chip beside every second chip keeps clear of the
// buttons: a chip that does not fit before them is shortened, never drawn over
// a button. The chips are found as what a screen reader reads of them.
TEST_F(FlightBarViewsTest, ChipsNeverMeetTheButtonsAtTheNarrowestBar) {
    host->show();
    for (const auto& [statusName, appState] : statusChips()) {
        for (const auto& [secondName, box] : kSecondChips) {
            SCOPED_TRACE(statusName + " beside " + secondName);
            const Row row = showRow(appState, box);
            ASSERT_EQ(host->view().width(), 560);
            for (QWidget* chip : row.chips) {
                for (QWidget* button : row.buttons) {
                    EXPECT_FALSE(chip->geometry().intersects(button->geometry()))
                        << spokenName(chip) << " meets " << spokenName(button);
                }
            }
            EXPECT_EQ(row.chips.size(), statusName == kNoStatusChip ? 1u : 2u);
            if (!row.chips.empty()) {
                EXPECT_EQ(spokenName(row.chips.back()), secondName);
            }
        }
    }
}

// Collapsed (560) and expanded (640), every status chip beside every second chip is drawn
// at its whole width wherever the pair ends a spacing before the first button; where it
// would not, the pair is shortened to end there, not at the row's middle.
TEST_F(FlightBarViewsTest, ChipsAreWholeWhereTheyFitBeforeTheFirstButton) {
    host->show();
    int whole = 0, shortened = 0;
    for (const bool expanded : {false, true}) {
        host->controller().setExpanded(expanded);
        FlightBarView& view = host->view();
        ASSERT_TRUE(settles([&] { return view.width() == (expanded ? 640 : 560); })) << view.width();
        for (const auto& [statusName, appState] : statusChips()) {
            for (const auto& [secondName, box] : kSecondChips) {
                SCOPED_TRACE(statusName + " beside " + secondName + " at " + std::to_string(view.width()));
                const Row row = showRow(appState, box);
                std::vector<double> wanted;
                if (statusName != kNoStatusChip)
                    wanted.push_back(barpaint::chipWidth(QString::fromStdString(statusName), false));
                wanted.push_back(
                    barpaint::chipWidth(QString::fromUtf8(secondName), std::string(secondName) == "FLIGHT RECORDED"));
                ASSERT_EQ(row.chips.size(), wanted.size());
                // After the mark, each chip with a spacing before it.
                double pairEnd = 10 + 18;
                for (const double w : wanted) pairEnd += 6 + w;
                const int limit = view.primaryButton()->x() - 6;
                if (pairEnd <= limit) {
                    ++whole;
                    for (std::size_t i = 0; i < wanted.size(); ++i)
                        EXPECT_GE(row.chips[i]->width(), std::floor(wanted[i])) << spokenName(row.chips[i]);
                } else {
                    ++shortened;
                    const int end = row.chips.back()->geometry().right() + 1;
                    EXPECT_LE(end, limit);
                    EXPECT_GE(end, limit - 1);
                }
            }
        }
    }
    // The table holds both kinds: pairs that fit whole and pairs that must be shortened.
    EXPECT_GT(whole, 0);
    EXPECT_GT(shortened, 0);
}

TEST_F(FlightBarViewsTest, PrimaryButtonStartsOrCentresByTheStateAtThePress) {
    host->refresh();
    BarButton* primary = host->view().primaryButton();
    BarButton* pause = host->view().pauseButton();
    EXPECT_FALSE(pause->isEnabled());
    primary->click();
    EXPECT_EQ(starts, 1);
    state.isRunning = true;
    primary->click();  // no redraw yet: the press reads the state, not the label
    EXPECT_EQ(centres, 1);
    state.isCentered = true;
    host->refresh();
    EXPECT_TRUE(pause->isEnabled());
    pause->click();
    EXPECT_EQ(pauses, 1);
}

TEST_F(FlightBarViewsTest, RunwaysTabAsksForTheShownAirportOnceAndPicksByClick) {
    AirportReport report;
    report.indexReady = true;
    report.airports = {{"AAA", 0, 0.01}, {"BBB", 0, 0.05}};
    report.runways = {{0, "09", "27", 45, 0, 0.005, 0, 0.015}, {1, "18", "36", 45, 0.01, 0.05, -0.01, 0.05}};
    sources.flight.airports = report;
    host->show();
    host->model().setPane(FlightBarModel::Pane::runways);
    host->controller().setExpanded(true);
    host->refresh();
    host->refresh();
    EXPECT_EQ(shown, std::vector<std::string>{"AAA"});
    RunwaysPane* runways = host->view().runwaysPane();
    ASSERT_TRUE(runways->isVisible());
    // The second airport's button, clicked where a pointer would land on it.
    const QPoint at(60, 22 + 50 + 20);
    QWidget* under = runways->childAt(at) ? runways->childAt(at) : runways;
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(runways, at));
    EXPECT_EQ(host->model().runwaysAirport(), "BBB");
    host->refresh();
    EXPECT_EQ(shown, (std::vector<std::string>{"AAA", "BBB"}));
}

TEST_F(FlightBarViewsTest, RunwaysTableScrollsToItsLastRow) {
    AirportReport report;
    report.indexReady = true;
    report.airports = {{"KBIG", 0, 0.01}};
    for (int i = 0; i < 8; ++i) {
        const double lat = 0.002 * i;
        report.runways.push_back({0, std::to_string(9 + i), std::to_string(27 + i), 45, lat, 0.005, lat, 0.015});
    }
    sources.flight.airports = report;
    host->show();
    host->model().setPane(FlightBarModel::Pane::runways);
    host->controller().setExpanded(true);
    host->refresh();
    RunwaysPane* runways = host->view().runwaysPane();
    ASSERT_TRUE(runways->isVisible());
    const std::size_t last = 7;  // one row a strip
    const QRectF view = runways->rowsViewport();
    ASSERT_FALSE(view.contains(runways->rowRect(last)));
    for (int notch = 0; notch < 20; ++notch) {
        QWheelEvent event(view.center(), runways->mapToGlobal(view.center()), {}, QPoint(0, -120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(runways, &event);
    }
    EXPECT_TRUE(view.contains(runways->rowRect(last)));
    EXPECT_NEAR(runways->rowRect(last).bottom(), view.bottom(), 1e-9);  // no further than the last row
    host->refresh();                                                    // the same airport keeps its place
    EXPECT_TRUE(view.contains(runways->rowRect(last)));
}

TEST_F(FlightBarViewsTest, MapFollowsExploresAfterAFarDragAndZoomsThroughTheController) {
    MapPane* map = showMap();
    ASSERT_TRUE(map->isVisible());
    EXPECT_EQ(map->camera(), (MapCamera{47, 8, 4000, 90}));

    host->controller().zoomMap(true);
    EXPECT_TRUE(settles([&] { return map->camera().distance == 2000; }));  // the snap-back glide at the new distance
    EXPECT_EQ(map->camera().latitude, 47);

    QTest::mousePress(map, Qt::LeftButton, {}, QPoint(300, 140));
    QTest::mouseMove(map, QPoint(300, 100));
    QTest::mouseMove(map, QPoint(300, 40));
    QTest::mouseRelease(map, Qt::LeftButton, {}, QPoint(300, 40));
    EXPECT_TRUE(map->state().exploring());
}

TEST_F(FlightBarViewsTest, MapStaysWhereTheUserPutsItWhilePositionsArrive) {
    MapPane* map = showMap();
    ASSERT_TRUE(map->isVisible());
    double lon = 8;
    const auto arrive = [&] {
        lon += 0.0005;
        sources.flight.position = FlightFeed::Position{47, lon, 90.0};
        host->refresh();
        QTest::qWait(60);  // longer than nothing, shorter than a follow glide
    };

    // A wheel of two notches in, with positions arriving before it settles.
    const auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(300, 140), map->mapToGlobal(QPointF(300, 140)), {}, QPoint(0, delta), Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(map, &event);
    };
    wheel(120);
    arrive();
    wheel(120);
    arrive();
    arrive();
    EXPECT_NEAR(map->camera().distance, 4000 * 0.8 * 0.8, 1e-6);
    // The wheel's end takes the distance as the user's.
    EXPECT_TRUE(settles([&] { return std::fabs(map->state().userDistance() - 2560) < 1e-6; }));
    EXPECT_NEAR(map->camera().distance, 2560, 1e-6);

    // A drag: the camera moves only with the pointer, never with the positions.
    QTest::mousePress(map, Qt::LeftButton, {}, QPoint(300, 140));
    QTest::mouseMove(map, QPoint(300, 100));
    const MapCamera dragged = map->camera();
    arrive();
    arrive();
    EXPECT_EQ(map->camera(), dragged);
    QTest::mouseMove(map, QPoint(300, 20));
    const MapCamera released = map->camera();
    arrive();
    QTest::mouseRelease(map, Qt::LeftButton, {}, QPoint(300, 20));
    arrive();
    arrive();
    EXPECT_TRUE(map->state().exploring());
    EXPECT_EQ(map->camera(), released);
    EXPECT_NEAR(map->camera().distance, 2560, 1e-6);
}

TEST_F(FlightBarViewsTest, MapStartsFromItsInitialViewEachTimeItShows) {
    MapPane* map = showMap();
    host->controller().zoomMap(true);
    QTest::mousePress(map, Qt::LeftButton, {}, QPoint(300, 140));
    QTest::mouseMove(map, QPoint(300, 100));
    QTest::mouseMove(map, QPoint(300, 20));
    QTest::mouseRelease(map, Qt::LeftButton, {}, QPoint(300, 20));
    ASSERT_TRUE(map->state().exploring());

    host->model().setPane(FlightBarModel::Pane::flight);
    host->refresh();
    host->model().setPane(FlightBarModel::Pane::map);
    host->refresh();
    QApplication::processEvents();
    EXPECT_FALSE(map->state().exploring());
    EXPECT_EQ(map->state().userDistance(), MapPaneState::kStartDistance);
    EXPECT_EQ(map->camera(), (MapCamera{47, 8, 4000, 90}));
}

// The keyboard, while the bar holds it (a click on the map gives it the bar): Tab goes
// from the map through the bar's controls by their names, and Space on each does what
// its click does.
TEST_F(FlightBarViewsTest, TabReachesEveryControlAndSpacePressesIt) {
    sources.flight.statusAt = uptime();
    sources.flight.weather = WeatherReport{WeatherConditions{270, 12, 1013, 10, 15},
                                           MetarReport{"LSZH", "LSZH 171250Z 27012KT CAVOK 15/05 Q1013"}};
    sources.blackBox = BlackBoxStatus{BlackBoxStatus::Kind::recorded};
    MapPane* map = showMap();
    FlightBarPanel& panel = host->panel();
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(40, 150));
    ASSERT_EQ(panel.focusWidget(), map);

    // Tab from wherever the keyboard is to the control of that name, then Space.
    const auto tabToAndPress = [&](const QString& name) {
        ASSERT_NE(panel.focusWidget(), nullptr);
        for (int i = 0; i < 40 && panel.focusWidget()->accessibleName() != name; ++i)
            QTest::keyClick(panel.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(panel.focusWidget()->accessibleName(), name);
        QTest::keyClick(panel.focusWidget(), Qt::Key_Space);
        QApplication::processEvents();
    };
    const double distance = map->camera().distance;
    tabToAndPress("Zoom in");
    EXPECT_DOUBLE_EQ(map->camera().distance, distance / 2);
    tabToAndPress("Zoom out");
    EXPECT_DOUBLE_EQ(map->camera().distance, distance);
    tabToAndPress("Weather, tap for METAR");
    EXPECT_TRUE(map->state().showingMetar());
    tabToAndPress("RUNWAYS");
    EXPECT_EQ(host->model().pane(), FlightBarModel::Pane::runways);
    tabToAndPress("MAP");
    EXPECT_EQ(host->model().pane(), FlightBarModel::Pane::map);

    host->controller().setExpanded(false);
    QApplication::processEvents();
    tabToAndPress("FLIGHT RECORDED");
    EXPECT_TRUE(host->model().expanded());
    EXPECT_EQ(host->model().pane(), FlightBarModel::Pane::review);
    for (const char* tab : {"FLIGHT", "MAP", "RUNWAYS", "REVIEW"}) tabToAndPress(tab);
    EXPECT_EQ(host->model().pane(), FlightBarModel::Pane::review);
}

// Dragged away, the map shows its recentre button; Space on it brings the map back.
TEST_F(FlightBarViewsTest, RecentreTakesTheKeyboardWhileTheMapExplores) {
    MapPane* map = showMap();
    QTest::mousePress(map, Qt::LeftButton, {}, QPoint(200, 140));
    for (int x = 200; x >= 20; x -= 20) QTest::mouseMove(map, QPoint(x, 140 - (200 - x) / 4));
    QTest::mouseRelease(map, Qt::LeftButton, {}, QPoint(20, 95));
    ASSERT_TRUE(map->state().exploring());
    FlightBarPanel& panel = host->panel();
    ASSERT_EQ(panel.focusWidget(), map);
    for (int i = 0; i < 40 && panel.focusWidget()->accessibleName() != "Recentre on aircraft"; ++i)
        QTest::keyClick(panel.focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(panel.focusWidget()->accessibleName(), "Recentre on aircraft");
    QTest::keyClick(panel.focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(map->state().exploring());
}

TEST(FeedSourcesTest, AsksForAnAirportsDetailsOnlyOnce) {
    auto feed = FlightFeed::make();
    std::vector<QueryDatagram> sent;
    FeedSources sources(feed, {}, [&](const QueryDatagram& d) { sent.push_back(d); });
    sources.showAirport("EGLL");
    sources.showAirport("EGLL");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], airportQueryDatagram("EGLL"));
    EXPECT_FALSE(sources.reviewStatus());
}

}  // namespace
