#include "review/views/ProgressChart.h"

#include <QBoxLayout>
#include <QLabel>

#include "platform/qt/AccessibleRole.h"
#include "review/ReviewCharts.h"
#include "review/views/ChartCanvas.h"
#include "review/views/ReviewStyle.h"
#include "review/views/ReviewText.h"

namespace jovra {

namespace {
constexpr int kChartHeight = 130;
constexpr int kCaptionRoom = 18;  // what the canvas adds under its plot for captions
}  // namespace

ProgressChart::ProgressChart(std::vector<PilotRatingOverview::Point> points, QWidget* parent)
    : QWidget(parent), points_(std::move(points)), canvas_(new ChartCanvas) {
    AccessibleRole::set(this, QAccessible::Chart);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    canvas_->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(canvas_);
    auto* title = ReviewText::label("ELIGIBLE FLIGHT", ReviewStyle::font(ReviewPalette::captionFont),
                                    ReviewStyle::color(ReviewPalette::textSecondary));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    // The canvas takes what the axis title leaves of the chart's height; its captions are
    // the flight numbers under the plot.
    fit();
    canvas_->setPlotHeight(kChartHeight - title->sizeHint().height() - column->spacing() - kCaptionRoom);
    setFixedHeight(kChartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit();
}

void ProgressChart::fit() {
    // Marks first, so the plot's width (beside the y labels) is known.
    canvas_->setSpec(ReviewCharts::progress(points_, 0));
    canvas_->setSpec(ReviewCharts::progress(points_, canvas_->plotRect().width()));
    const auto domain = canvas_->spec().x;
    std::vector<ChartCaption> labels;
    for (const auto& mark : ReviewCharts::progressXMarks(points_)) {
        const double span = domain.upper - domain.lower;
        labels.push_back({ReviewStyle::text(mark.label), span > 0 ? (mark.value - domain.lower) / span : 0.5,
                          ChartCaption::Anchor::center, ReviewStyle::color(ReviewPalette::textSecondary)});
    }
    canvas_->setCaptions(std::move(labels));
}

}  // namespace jovra
