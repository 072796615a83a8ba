#include <gtest/gtest.h>

#include <QMouseEvent>

#include "QtApp.h"
#include "review/views/ChartCanvas.h"

namespace {

using namespace jovra;

void send(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, w.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

TEST(ChartCanvas, ClickWithoutMovementScrubsThenClears) {
    qtApp();
    ChartCanvas chart;
    ChartSpec spec;
    spec.x = {100, 300};
    spec.y = {0, 1000};
    chart.setSpec(spec);
    chart.resize(400, chart.height());
    std::vector<std::optional<double>> seen;
    chart.setScrubHandler([&](std::optional<double> t) { seen.push_back(t); });

    const QRectF plot = chart.plotRect();
    send(chart, QEvent::MouseButtonPress, QPointF(plot.left() + plot.width() / 2, 50), Qt::LeftButton);
    send(chart, QEvent::MouseMove, QPointF(plot.left() - 40, 50), Qt::LeftButton);
    send(chart, QEvent::MouseButtonRelease, QPointF(plot.left() - 40, 50), Qt::NoButton);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(*seen[0], 200, 1e-9);
    EXPECT_LT(*seen[1], 100);  // left of the plot: written as it is, not clamped
    EXPECT_FALSE(seen[2].has_value());
}

TEST(ChartCanvas, ReservesRoomForCaptionsOnlyWhenThereAreSome) {
    qtApp();
    ChartCanvas chart;
    EXPECT_EQ(chart.height(), 170);
    chart.setCaptions({{"T/O 12:04", 0, ChartCaption::Anchor::leading, Qt::white}});
    EXPECT_EQ(chart.height(), 188);
    chart.setCaptions({});
    EXPECT_EQ(chart.height(), 170);
}

}  // namespace
