// Before any Qt header: the script has a member named like a Qt keyword macro.
#include "tests/flight/FlightScript.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>
#include <utility>

#include "QtApp.h"
#include "ReviewScreensHelpers.h"
#include "flightbar/FlightBarWillHide.h"
#include "review/views/ChartCanvas.h"
#include "review/views/DetailCard.h"
#include "review/views/ElidedLabel.h"
#include "review/views/FlightDetailsCards.h"
#include "review/views/FlightDetailsPane.h"
#include "review/views/FlightProfileChart.h"
#include "review/views/ReplayPane.h"
#include "review/views/ReviewLink.h"

namespace {

using namespace jovra;
using Details = PilotReview::FlightDetails;

const FlightRecord& cleanLanding() {
    static const FlightRecord record = recordFlights(FlightScript::cleanLanding().samples()).at(0);
    return record;
}

Details cleanDetails() { return PilotReview::details(cleanLanding(), {cleanLanding()}); }

// A review that answers when the test says so.
struct Review {
    int loads = 0;
    std::vector<Uuid> ids;
    std::function<void(std::optional<Details>)> pending;
    FlightDetailsPane::Load load() {
        return [this](Uuid id, std::function<void(std::optional<Details>)> done) {
            ++loads;
            ids.push_back(id);
            pending = std::move(done);
        };
    }
    void answer(std::optional<Details> d) {
        std::exchange(pending, nullptr)(std::move(d));
        QApplication::processEvents();  // new widgets show once the layout has run
    }
};

QStringList texts(const QWidget& root) {
    QStringList all;
    for (const auto* label : root.findChildren<QLabel*>())
        if (label->isVisibleTo(&root)) all << label->text();
    return all;
}

QAbstractButton* button(const QWidget& root, const QString& name) {
    for (auto* b : root.findChildren<QAbstractButton*>())
        if (b->accessibleName() == name || b->text() == name) return b;
    return nullptr;
}

void mouse(QWidget& w, QEvent::Type type, QPointF p) {
    QMouseEvent e(type, p, w.mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

struct Screen {
    Review review;
    int backs = 0;
    double uptime = 500;
    std::unique_ptr<FlightDetailsPane> pane;
    explicit Screen(const std::string& backTitle = "HISTORY") {
        qtApp();
        pane = std::make_unique<FlightDetailsPane>(cleanLanding().id, backTitle, review.load(), [this] { ++backs; });
        pane->setUptime([this] { return uptime; });
        pane->resize(760, 900);
        pane->show();
    }
};

TEST(FlightDetailsPane, LoadsOnceAndShowsTheFlight) {
    Screen s;
    EXPECT_EQ(s.review.loads, 1);
    EXPECT_EQ(s.review.ids.front(), cleanLanding().id);
    EXPECT_EQ(s.pane->message()->text(), QString::fromUtf8("Reading the flight\u2026"));
    EXPECT_TRUE(texts(*s.pane).contains("FLIGHT REVIEW"));
    EXPECT_TRUE(s.pane->aircraftLabel()->text().isEmpty());
    auto* back = s.pane->findChild<ReviewLink*>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->toolTip(), "Back to Flight History");

    s.review.answer(cleanDetails());
    EXPECT_EQ(s.pane->aircraftLabel()->text(), QString::fromUtf8("C172 \u00b7 D-EJVR"));
    EXPECT_EQ(s.pane->aircraftLabel()->toolTip(), s.pane->aircraftLabel()->text());  // in full, however cut
    ASSERT_NE(s.pane->scroll(), nullptr);
    const QStringList shown = texts(*s.pane);
    for (const char* title : {"PROFILE", "LANDING", "TAKEOFF", "PILOT RATING", "FLIGHT", "JOVRA DEBRIEF"})
        EXPECT_TRUE(shown.contains(title)) << title;
    EXPECT_FALSE(shown.contains("No data"));  // a continuous recording has no gap legend

    // Appearing again with details held loads nothing; the back link leaves.
    s.pane->hide();
    s.pane->show();
    EXPECT_EQ(s.review.loads, 1);
    back->click();
    EXPECT_EQ(s.backs, 1);
}

// A screen reader reads the painted figures as labels with their values and the profile
// as a chart with its summary: never as fillers, which it passes over.
TEST(FlightDetailsPane, PaintedFiguresReadAsLabelsAndTheProfileAsAChart) {
    Screen s;
    s.review.answer(cleanDetails());
    reviewscreens::expectReadings(
        *s.pane, {
                     {QAccessible::Chart, "Altitude profile", std::nullopt},
                     {QAccessible::StaticText, "Touchdown vertical speed", "\u2212180 feet per minute"},
                     {QAccessible::StaticText, "IAS", "55 KT"},
                     {QAccessible::StaticText, "Pilot rating after this flight", "100 out of 100"},
                     {QAccessible::StaticText, "APPROACH", "100 / 100"},
                 });
}

TEST(FlightDetailsPane, AnUnreadableFlightIsTriedAgainWhenItReappears) {
    Screen s("REVIEW");
    EXPECT_EQ(s.pane->findChild<ReviewLink*>()->toolTip(), "Back to Pilot Review");
    s.review.answer(std::nullopt);
    EXPECT_TRUE(s.pane->unreadable());
    EXPECT_EQ(s.pane->message()->text(), "This flight could not be read.");
    s.pane->hide();
    s.pane->show();
    EXPECT_EQ(s.review.loads, 2);
    EXPECT_EQ(s.pane->message()->text(), "This flight could not be read.");
    s.review.answer(cleanDetails());
    EXPECT_FALSE(s.pane->unreadable());
    EXPECT_NE(s.pane->scroll(), nullptr);
}

TEST(FlightDetailsPane, AnAnswerAfterTheScreenClosedIsDropped) {
    Screen s;
    auto late = std::exchange(s.review.pending, nullptr);
    s.pane.reset();
    // The same flight opened again: the late answer must reach neither the closed
    // screen (that would crash) nor the new one.
    s.pane = std::make_unique<FlightDetailsPane>(cleanLanding().id, "HISTORY", s.review.load(), [] {});
    s.pane->show();
    ASSERT_EQ(s.review.loads, 2);
    late(cleanDetails());
    QApplication::processEvents();
    EXPECT_FALSE(s.pane->details());
    EXPECT_EQ(s.pane->message()->text(), QString::fromUtf8("Reading the flight\u2026"));
    s.review.answer(std::nullopt);
    EXPECT_TRUE(s.pane->unreadable());
}

TEST(FlightDetailsPane, ScrubbingTheProfileDrivesItsCaption) {
    Screen s;
    s.review.answer(cleanDetails());
    auto* card = s.pane->profileCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->captionLabel()->text(), QString::fromUtf8("ALT FT IND \u00b7 SIM TIME"));
    ChartCanvas& canvas = *s.pane->profileChart()->canvas();
    const QRectF plot = canvas.plotRect();
    mouse(canvas, QEvent::MouseButtonPress, QPointF(plot.center().x(), plot.center().y()));
    ASSERT_TRUE(s.pane->scrubT());
    EXPECT_TRUE(card->captionLabel()->text().endsWith(" FT IND"));
    EXPECT_EQ(s.pane->profileChart()->scrubT(), s.pane->scrubT());
    mouse(canvas, QEvent::MouseButtonRelease, QPointF(plot.center().x(), plot.center().y()));
    EXPECT_FALSE(s.pane->scrubT());
    EXPECT_EQ(card->captionLabel()->text(), QString::fromUtf8("ALT FT IND \u00b7 SIM TIME"));
}

TEST(FlightDetailsPane, ReplayTakesThePaneAndReturnsToTheSameState) {
    Screen s;
    s.review.answer(cleanDetails());
    auto* why = button(*s.pane, "Why this score?");
    ASSERT_NE(why, nullptr);
    why->click();
    EXPECT_TRUE(s.pane->showingWhy());
    s.pane->setScrubT(1100.0);

    auto* replay = button(*s.pane, "Replay approach");
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(replay->toolTip(), "Play back the minute before touchdown and the landing");
    replay->click();
    ASSERT_NE(s.pane->replay(), nullptr);
    EXPECT_TRUE(s.pane->replay()->isVisible());
    EXPECT_FALSE(s.pane->scroll()->isVisible());

    // Hiding the Flight Bar pauses the replay; it does not resume by itself.
    s.pane->replay()->togglePlayback();
    s.uptime += 4;
    flightBarWillHide().notify({});
    EXPECT_FALSE(s.pane->replay()->clock().isPlaying);
    EXPECT_DOUBLE_EQ(s.pane->replay()->clock().position, s.pane->replay()->clock().range.lower + 4);

    s.pane->replay()->findChild<ReviewLink*>()->click();
    QApplication::processEvents();
    EXPECT_EQ(s.pane->replay(), nullptr);
    ASSERT_NE(s.pane->scroll(), nullptr);
    EXPECT_TRUE(s.pane->scroll()->isVisible());
    EXPECT_EQ(s.review.loads, 1);
    EXPECT_TRUE(s.pane->showingWhy());
    EXPECT_EQ(s.pane->scrubT(), 1100.0);
    EXPECT_EQ(s.pane->profileChart()->scrubT(), 1100.0);
    EXPECT_TRUE(texts(*s.pane).contains("Landing"));  // the breakdown is still open
    EXPECT_EQ(s.pane->scroll()->verticalScrollBar()->value(), 0);
}

TEST(FlightDetailsPane, MissingPartsRemoveOnlyWhatDependsOnThem) {
    Screen s;
    Details d = cleanDetails();
    d.canReplay = false;
    d.rating.reset();
    d.breakdown.reset();
    d.text.reset();
    d.debrief.skippedSegmentCount = 2;
    d.debrief.arrivalIdent.reset();
    s.review.answer(d);
    const QStringList shown = texts(*s.pane);
    EXPECT_EQ(button(*s.pane, "Replay approach"), nullptr);
    EXPECT_FALSE(shown.contains("PILOT RATING"));
    EXPECT_FALSE(shown.contains("JOVRA DEBRIEF"));
    EXPECT_TRUE(shown.contains("FLIGHT"));
    EXPECT_TRUE(shown.contains("Arrival airport not recorded"));
    bool banner = false;
    for (const auto& t : shown) banner |= t.contains("Telemetry gap. ") && t.contains("2 track segments skipped");
    EXPECT_TRUE(banner);
}

TEST(FlightDetailsPane, EvidenceToggleOpensTheList) {
    Screen s;
    s.review.answer(cleanDetails());
    auto* toggle = button(*s.pane, "Based on");
    ASSERT_NE(toggle, nullptr);
    const auto touchdownLine = QString::fromUtf8(
        "\u00b7 Touchdown \u2212"
        "180 FPM");
    EXPECT_FALSE(texts(*s.pane).contains(touchdownLine));
    toggle->click();
    QApplication::processEvents();
    EXPECT_TRUE(s.pane->showingEvidence());
    EXPECT_EQ(toggle->text(), "Hide evidence");
    EXPECT_TRUE(static_cast<DisclosureButton*>(toggle)->expanded());
    EXPECT_TRUE(texts(*s.pane).contains(touchdownLine));
    toggle->click();
    EXPECT_FALSE(s.pane->showingEvidence());
    EXPECT_FALSE(texts(*s.pane).contains(touchdownLine));
}

}  // namespace
