/*
 * Drives a replay pane the way a pilot would, with calls, synthetic mouse and key events and
 * accessibility requests, and reads the outcome back from its clock, labels, map and slider. The
 * tests share one invented approach from second 100 to 160, touching down at 155, with no samples
 * between 130 and 140. Playback time comes from a plain number that a test raises by hand, so
 * expected positions are exact and no test waits. Each test calls qtApp() before it builds its
 * Fixture, because Qt needs an application object before any widget exists.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "QtApp.h"
#include "ReviewScreensHelpers.h"
#include "review/views/ReplayMap.h"
#include "review/views/ReplayPane.h"
#include "review/views/ReviewLink.h"

namespace {

using namespace jovra;

// Altitude falls one foot a second from 1000 - t, so it identifies the sample: 900 ft at second
// 100 and 855 ft at 145, the figures the readout test expects.
TrackSample at(double t, double lat, std::optional<double> track = 90.0) {
    TrackSample s;
    s.simTimeSec = t;
    s.lat = lat;
    s.lon = 8.5;
    s.altFt = 1000 - t;
    s.iasKt = 130;
    s.trackTrueDeg = track;
    return s;
}

// A 60-s window with one sample a second and a 10-s hole from 130 to 140.
ApproachReplayScene scene() {
    ApproachReplayScene s;
    auto& r = s.replay;
    // Seconds 130 and 140 both keep their samples, so the edges of the hole are real positions
    // that the arrow keys can land on.
    for (int t = 100; t <= 160; ++t)
        if (t <= 130 || t >= 140) r.samples.push_back(at(t, 50 + t * 1e-4));
    r.startT = 100;
    r.endT = 160;
    r.touchdownT = 155;
    r.anchor = ApproachReplay::Anchor::touchdown;
    r.gaps.push_back({130, 140});
    // Seconds 100 to 130 are 31 samples, so begin() + 31 is the sample at 140 and the two runs
    // part exactly at the hole. Changing the loop above means changing this count too.
    r.runs = {{r.samples.begin(), r.samples.begin() + 31}, {r.samples.begin() + 31, r.samples.end()}};
    r.flightRuns = r.runs;
    r.touchdownFix = r.samples.back();
    s.title = "EDDF \u2192 EDDM";
    // The latitudes run from 50.010 at second 100 to 50.016 at second 160, and 50.013 is halfway
    // between them.
    s.region = {50.013, 8.5, 0.02, 0.02};
    s.profile.startT = 100;
    s.profile.endT = 160;
    return s;
}

// The pane's callbacks hold this fixture's address, so a Fixture has to stay where it was built.
// The members they use are declared before the pane: they are initialised first and outlive it.
struct Fixture {
    double uptime = 1000;
    int backs = 0;
    ReplayPane pane{scene(), [this] { ++backs; }, false, [this] { return uptime; }};
    Fixture() { pane.resize(720, 300); }
};

// Sends a press without a release, at a point in the widget's own coordinates. sendEvent()
// delivers it before returning, so the caller can check the effect on the next line.
void press(QWidget& w, QPointF p) {
    QMouseEvent e(QEvent::MouseButtonPress, p, w.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

TEST(ReplayPane, OpensPausedAtTheStartAndPlaysOnTheUptime) {
    qtApp();
    Fixture f;
    EXPECT_EQ(f.pane.clock().position, 100);
    EXPECT_FALSE(f.pane.clock().isPlaying);
    EXPECT_EQ(f.pane.playButton()->toolTip(), "Play");
    f.pane.togglePlayback();
    EXPECT_EQ(f.pane.playButton()->toolTip(), "Pause");
    // Raising the number does not call the pane; tick() below is what brings the clock up to 100 +
    // 12.5.
    f.uptime += 12.5;
    f.pane.tick();
    EXPECT_DOUBLE_EQ(f.pane.clock().position, 112.5);
    // 42.5 s before the touchdown, rounded half away from zero.
    EXPECT_EQ(f.pane.chartCaption()->text(), QString::fromUtf8("TDN \u22120:43"));
}

TEST(ReplayPane, ClickOnTheScrubBarPausesThere) {
    qtApp();
    Fixture f;
    f.pane.togglePlayback();
    ReplayScrubBar& bar = *f.pane.scrubBar();
    // The fixed width makes the sum simple: x = 200 of 400 is half of the 60-s window, so the
    // clock should stop at 100 + 30 = 130.
    bar.resize(400, 26);
    press(bar, QPointF(200, 13));
    EXPECT_FALSE(f.pane.clock().isPlaying);
    EXPECT_DOUBLE_EQ(f.pane.clock().position, 130);
    EXPECT_DOUBLE_EQ(bar.fraction(), 0.5);
}

// A screen reader finds the scrub bar as the "Replay position" slider over the window's
// seconds, reads the clock's position from it, and seeks by setting its value.
TEST(ReplayPane, TheScrubBarIsTheReplayPositionSlider) {
    qtApp();
    Fixture f;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f.pane.scrubBar());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Slider);
    EXPECT_EQ(a->text(QAccessible::Name), "Replay position");
    EXPECT_TRUE(a->text(QAccessible::Description).startsWith("0:00 of 1:00"));
    QAccessibleValueInterface* value = a->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 60);
    // The slider counts from the window's start, not in simulator time: 115 - 100 reads as 15, and
    // setting 45 below seeks to 145, ten seconds before the touchdown at 155.
    f.pane.seek(115);
    EXPECT_EQ(value->currentValue().toInt(), 15);
    // Playback is started first so that the check after setCurrentValue() proves that a seek from
    // a screen reader pauses it.
    f.pane.togglePlayback();
    value->setCurrentValue(45);
    EXPECT_FALSE(f.pane.clock().isPlaying);
    EXPECT_DOUBLE_EQ(f.pane.clock().position, 145);
    EXPECT_TRUE(a->text(QAccessible::Description).startsWith("0:45 of 1:00, 10 seconds before touchdown"));
}

// A screen reader reads the readouts as labels with their values, as they change, and
// the profile as a chart with its summary: never as fillers, which it passes over.
TEST(ReplayPane, ReadoutsReadAsLabelsAndTheProfileAsAChart) {
    qtApp();
    Fixture f;
    // The pane has to be on show, because the search behind expectReadings() skips invisible
    // elements together with all their children.
    f.pane.show();
    reviewscreens::expectReadings(f.pane, {
                                              {QAccessible::StaticText, "ELAPSED", "0:00 / 1:00"},
                                              {QAccessible::StaticText, "ALT", "900 FT IND"},
                                              {QAccessible::StaticText, "IAS", "130 KT"},
                                              {QAccessible::Chart, "Altitude profile", std::nullopt},
                                          });
    f.pane.seek(145);
    reviewscreens::settle();  // new readouts show once the event loop runs
    reviewscreens::expectReadings(f.pane, {
                                              {QAccessible::StaticText, "ELAPSED", "0:45 / 1:00"},
                                              {QAccessible::StaticText, "ALT", "855 FT IND"},
                                          });
}

TEST(ReplayPane, ArrowKeysOnTheScrubBarStepBetweenSamples) {
    qtApp();
    Fixture f;
    const auto key = [&](Qt::Key k) {
        // The event goes straight to the scrub bar, so the test needs neither keyboard focus nor a
        // visible window.
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(f.pane.scrubBar(), &e);
    };
    // Starting between two samples shows that a step lands on a sample: right from 129.5 gives
    // 130, not 130.5.
    f.pane.seek(129.5);
    f.pane.togglePlayback();
    key(Qt::Key_Right);
    EXPECT_FALSE(f.pane.clock().isPlaying);
    EXPECT_EQ(f.pane.clock().position, 130);
    key(Qt::Key_Right);  // over the hole to the next sample
    EXPECT_EQ(f.pane.clock().position, 140);
    key(Qt::Key_Left);
    EXPECT_EQ(f.pane.clock().position, 130);
}

TEST(ReplayPane, GapShowsNoDataAndHidesTheAircraft) {
    qtApp();
    Fixture f;
    f.pane.seek(120);
    EXPECT_TRUE(f.pane.map()->aircraft().has_value());
    // The pane is never shown here, so isVisible() would be false for the badge in both cases.
    // isVisibleTo() asks whether it would show if the map did.
    EXPECT_FALSE(f.pane.map()->noDataBadge()->isVisibleTo(f.pane.map()));
    f.pane.seek(135);
    EXPECT_FALSE(f.pane.map()->aircraft().has_value());
    EXPECT_TRUE(f.pane.map()->noDataBadge()->isVisibleTo(f.pane.map()));
    EXPECT_TRUE(f.pane.scrubBar()->accessibleDescription().endsWith(", no data recorded"));
    ASSERT_NE(f.pane.map()->notesLabel(), nullptr);
    EXPECT_TRUE(f.pane.map()->notesLabel()->text().startsWith("Telemetry stopped"));
}

TEST(ReplayPane, HidingOrGoingBackPausesPlayback) {
    qtApp();
    Fixture f;
    f.pane.show();
    f.pane.togglePlayback();
    // No tick() follows, so hiding has to bring the clock up to date itself before it pauses: 100
    // + 3 = 103.
    f.uptime += 3;
    f.pane.hide();
    EXPECT_FALSE(f.pane.clock().isPlaying);
    EXPECT_DOUBLE_EQ(f.pane.clock().position, 103);
    f.pane.show();
    EXPECT_FALSE(f.pane.clock().isPlaying);  // showing again does not resume

    // Play goes on from 103, and the two seconds up to the click make 105. The back link has to
    // count them, pause and call the back callback once.
    f.pane.togglePlayback();
    f.uptime += 2;
    f.pane.findChild<ReviewLink*>()->click();
    EXPECT_FALSE(f.pane.clock().isPlaying);
    EXPECT_DOUBLE_EQ(f.pane.clock().position, 105);
    EXPECT_EQ(f.backs, 1);
}

}  // namespace
