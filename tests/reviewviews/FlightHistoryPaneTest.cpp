#include "review/views/FlightHistoryPane.h"

#include <gtest/gtest.h>

#include <QMouseEvent>

#include "QtApp.h"
#include "ReviewScreensHelpers.h"
#include "review/views/ChartCanvas.h"
#include "review/views/HistoryRow.h"

namespace {

using namespace jovra;
using namespace reviewscreens;

FlightHistoryItem item(int n, std::optional<double> mad = std::nullopt) {
    FlightHistoryItem i;
    i.id.bytes[15] = static_cast<std::uint8_t>(n);
    i.startedAt = WallDate{} + std::chrono::hours(24 * n);
    i.departureIdent = "EDDF";
    i.arrivalIdent = "LSZH";
    i.simDurationSec = 600;
    i.madVsFpm = mad;
    return i;
}

struct Calls {
    std::vector<Uuid> opened;
    int back = 0;
};

std::unique_ptr<FlightHistoryPane> makePane(std::vector<FlightHistoryItem> history, std::vector<FlightTrendPoint> trend,
                                            Calls& calls) {
    auto pane = std::make_unique<FlightHistoryPane>(
        std::move(history), std::move(trend), [&calls](const Uuid& id) { calls.opened.push_back(id); },
        [&calls] { ++calls.back; });
    pane->resize(616, 282);
    pane->show();
    QApplication::processEvents();
    return pane;
}

TEST(FlightHistoryPane, TrendCardOnlyWithMeasuredFlights) {
    qtApp();
    Calls calls;
    auto bare = makePane({item(1), item(2)}, {}, calls);
    EXPECT_EQ(bare->trendCard(), nullptr);
    EXPECT_EQ(bare->countText(), "2 FLIGHTS");

    const std::vector<FlightTrendPoint> one{{item(1).id, item(1).startedAt, 96}};
    auto single = makePane({item(1, 96)}, one, calls);
    ASSERT_NE(single->trendCard(), nullptr);
    EXPECT_EQ(single->trendCard()->width(), 220);
    EXPECT_EQ(single->countText(), "1 FLIGHT");
    EXPECT_TRUE(
        shows(*single->trendCard(), "1 flights with usable final-approach evidence \u00b7 oldest left \u00b7 FPM"));
    // A screen reader reads the card as a chart with what it shows.
    expectReadings(
        *single, {{QAccessible::Chart, "Descent-rate variation across recent flights", "Not enough measured flights"}});
    // The chart takes the height the title and caption leave in the card.
    EXPECT_GT(single->trendChart()->height(), 100);

    auto none = makePane({}, {}, calls);
    EXPECT_EQ(none->countText(), "0 FLIGHTS");
    EXPECT_TRUE(none->rows().empty());
}

TEST(FlightHistoryPane, RowsOpenTheirOwnFlightAndTheLinkGoesBack) {
    qtApp();
    Calls calls;
    auto pane = makePane({item(1), item(2), item(3)}, {}, calls);
    auto rows = pane->rows();
    ASSERT_EQ(rows.size(), 3u);
    // A click anywhere in the row's rectangle, here near its trailing edge, opens it.
    const QPointF at(rows[2]->width() - 3, rows[2]->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, rows[2]->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, rows[2]->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(rows[2], &press);
    QApplication::sendEvent(rows[2], &release);
    ASSERT_EQ(calls.opened.size(), 1u);
    EXPECT_EQ(calls.opened[0], item(3).id);

    link(*pane, "REVIEW")->click();
    EXPECT_EQ(calls.back, 1);
    EXPECT_EQ(calls.opened.size(), 1u);
}

TEST(FlightHistoryPane, RowTexts) {
    qtApp();
    Calls calls;
    auto interrupted = item(1);
    interrupted.interrupted = true;
    interrupted.departureIdent.reset();
    auto landed = item(2);
    landed.touchdownVsFpm = -184.4;
    landed.arrivalIdent = std::string(60, 'X');  // far wider than the row
    auto pane = makePane({interrupted, landed}, {}, calls);
    auto rows = pane->rows();
    EXPECT_EQ(rows[0]->route(), "\u2014 \u2192 LSZH");
    EXPECT_EQ(rows[0]->durationLine(), "10:00 \u00b7 incomplete");
    EXPECT_EQ(rows[0]->touchdown(), "TDN \u2014");
    EXPECT_TRUE(rows[0]->accessibleName().contains("incomplete recording"));
    EXPECT_EQ(rows[1]->touchdown(), "TDN \u2212184 FPM");
    // A long route stays on one line, cut to the row.
    EXPECT_TRUE(rows[1]->shownRoute().endsWith(QChar(0x2026)));
    EXPECT_EQ(rows[1]->height(), rows[0]->height());
}

TEST(FlightHistoryPane, NewListsRebuildOnlyWhatChanged) {
    qtApp();
    Calls calls;
    auto pane = makePane({item(1)}, {}, calls);
    HistoryRow* row = pane->rows()[0];
    const std::vector<FlightTrendPoint> trend{{item(1).id, item(1).startedAt, 96},
                                              {item(2).id, item(2).startedAt, 120}};
    pane->setLists({item(1)}, trend);
    EXPECT_EQ(pane->rows()[0], row);
    ASSERT_NE(pane->trendCard(), nullptr);
    pane->setLists({item(1), item(2)}, trend);
    EXPECT_EQ(pane->rows().size(), 2u);
    pane->setLists({item(1), item(2)}, {});
    EXPECT_EQ(pane->trendCard(), nullptr);
}

}  // namespace
