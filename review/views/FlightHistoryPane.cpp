/*
 * Shows one pilot's flights as a list of rows beside an optional trend card, both built from
 * vectors the pane keeps as its own copies. The constructor lays out the list card first, because
 * the two build methods write into the layouts and the count label made there. Later lists come
 * through setLists, which compares them with the copies and calls the same build methods. The
 * trend chart's height follows the pane's: it is worked out again at each resize and after the
 * card is rebuilt on a visible pane.
 */
#include "review/views/FlightHistoryPane.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include <algorithm>

#include "platform/qt/AccessibleRole.h"
#include "review/HistoryPaneText.h"
#include "review/ReviewCharts.h"
#include "review/views/ChartCanvas.h"
#include "review/views/HistoryRow.h"
#include "review/views/ReviewCard.h"
#include "review/views/ReviewLink.h"
#include "review/views/ReviewStyle.h"
#include "review/views/ReviewText.h"

namespace jovra {

namespace {
using ReviewStyle::Weight;

constexpr int kTrendWidth = 220;
constexpr int kCardPadding = 12;
constexpr int kSpacing = 6;
}  // namespace

FlightHistoryPane::FlightHistoryPane(std::vector<FlightHistoryItem> history, std::vector<FlightTrendPoint> trend,
                                     std::function<void(const Uuid&)> open, std::function<void()> back, QWidget* parent)
    : QWidget(parent),
      history_(std::move(history)),
      trend_(std::move(trend)),
      open_(std::move(open)),
      back_(std::move(back)),
      layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);

    auto* listCard = new ReviewCard;
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 2);
    headerRow->addWidget(new ReviewLink("REVIEW", true, HistoryPaneText::kBackHelp,
                                        [this] {
                                            if (back_) back_();
                                        }),
                         0, Qt::AlignBaseline);
    headerRow->addStretch(1);
    headerRow->addWidget(new ReviewLabel(HistoryPaneText::kTitle), 0, Qt::AlignBaseline);
    headerRow->addStretch(1);
    count_ = ReviewText::label({}, ReviewStyle::font(9.5, Weight::semibold, 1.1), ReviewStyle::color(Palette::dim));
    headerRow->addWidget(count_, 0, Qt::AlignBaseline);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    listCard->add(header);

    list_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(list_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(4);
    auto* scroll = ReviewText::scrollView(list_, Qt::ScrollBarAsNeeded);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    listCard->add(scroll);
    // The cast relies on the card's layout being a box layout. The scroll area gets the stretch so
    // that spare height goes to the rows, and the last item's stretch is cleared so that it takes
    // no share.
    auto* stack = static_cast<QBoxLayout*>(listCard->layout());
    stack->setStretch(stack->indexOf(scroll), 1);
    stack->setStretch(stack->count() - 1, 0);

    layout_->addWidget(listCard, 1);
    // The trend card is inserted at index 0, so it stands left of the list card although that one
    // is added first.
    buildTrend();
    buildRows();
}

void FlightHistoryPane::setLists(const std::vector<FlightHistoryItem>& history,
                                 const std::vector<FlightTrendPoint>& trend) {
    // The two lists are compared separately, so a new trend leaves the rows alone. The copy is
    // replaced before the rebuild because the build methods read the members, not the arguments.
    if (trend != trend_) {
        trend_ = trend;
        buildTrend();
    }
    if (history != history_) {
        history_ = history;
        buildRows();
    }
}

QString FlightHistoryPane::countText() const { return count_->text(); }

std::vector<HistoryRow*> FlightHistoryPane::rows() const {
    std::vector<HistoryRow*> all;
    // The layout also holds the stretch that buildRows adds at the end. That item has no widget,
    // so the cast gives null and it is skipped.
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (auto* row = dynamic_cast<HistoryRow*>(rowsLayout_->itemAt(i)->widget())) all.push_back(row);
    return all;
}

void FlightHistoryPane::buildTrend() {
    // The title and caption go with the old card. Clearing chart_ matters beyond the chart itself,
    // since fitChart tests only that pointer before it uses all three.
    if (trendCard_) {
        layout_->removeWidget(trendCard_);
        delete trendCard_;
        trendCard_ = nullptr;
        chart_ = nullptr;
    }
    // Without points no card is made, and the list takes the whole width.
    if (trend_.empty()) return;

    trendCard_ = new ReviewCard;
    AccessibleRole::set(trendCard_, QAccessible::Chart);
    trendCard_->setFixedWidth(kTrendWidth);
    trendTitle_ = new ReviewLabel(HistoryPaneText::kTrendTitle);
    trendCard_->add(trendTitle_);
    chart_ = new ChartCanvas;
    chart_->setPlotHeight(60);  // until the pane's height is known
    chart_->setSpec(ReviewCharts::trend(trend_));
    chart_->setAttribute(Qt::WA_TransparentForMouseEvents);
    trendCard_->add(chart_);
    trendCaption_ = ReviewText::label(HistoryPaneText::trendCaption(trend_.size()),
                                      ReviewStyle::font(10.5, Weight::regular), ReviewStyle::color(Palette::dim), true);
    trendCaption_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    trendCard_->add(trendCaption_);
    // Read as one element: what it shows and the first and last variation.
    trendCard_->setAccessibleName(HistoryPaneText::kTrendAccessibilityLabel);
    trendCard_->setAccessibleDescription(ReviewStyle::text(FlightReviewCopy::trendDescription(trend_)));
    layout_->insertWidget(0, trendCard_);
    // A hidden pane may not have its final height yet. Qt sends it a resize event before it is
    // first shown, and that does the fitting.
    if (isVisible()) fitChart();
}

void FlightHistoryPane::buildRows() {
    // takeAt hands over the layout item but not its widget, so each is freed separately. The rows
    // are deleted later because a click on one may be what led here, and its handler must finish
    // first.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const auto& item : history_) {
        // The id is copied into the handler, as a reference into history_ would dangle once
        // setLists replaces the list.
        const Uuid id = item.id;
        rowsLayout_->addWidget(new HistoryRow(item, [this, id] {
            if (open_) open_(id);
        }));
    }
    // The stretch keeps a short list at the top instead of spreading its rows over the height.
    rowsLayout_->addStretch(1);
    count_->setText(ReviewStyle::text(HistoryPaneText::flightCount(history_.size())));
}

void FlightHistoryPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitChart();
}

void FlightHistoryPane::fitChart() {
    if (!chart_) return;
    // The chart takes the card's height that the title and the caption leave.
    const int inner = kTrendWidth - 28;
    const int caption = trendCaption_->heightForWidth(inner);
    // The card places it at its size hint otherwise, which is one long line.
    trendCaption_->setMinimumHeight(caption);
    // With a height of 400, a title of 14 and a caption of 26, this leaves 400 - 24 - 14 - 26 - 12
    // = 324 for the plot. At a height of 120 it would leave 44, so the minimum of 60 applies.
    const int left = height() - 2 * kCardPadding - trendTitle_->sizeHint().height() - caption - 2 * kSpacing;
    chart_->setPlotHeight(std::max(60, left));
}

}  // namespace jovra
