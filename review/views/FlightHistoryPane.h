#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "review/views/ReviewCard.h"
#include "scoring/FlightHistoryItem.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace jovra {

class ChartCanvas;
class HistoryRow;

// The flight-history screen: every recorded flight, newest first, in a scrolling list,
// beside a small chart of the descent-rate variation once a flight's final approach was
// measured. A row opens its flight; the header link goes back to the summary.
class FlightHistoryPane : public QWidget {
public:
    FlightHistoryPane(std::vector<FlightHistoryItem> history, std::vector<FlightTrendPoint> trend,
                      std::function<void(const Uuid&)> open, std::function<void()> back, QWidget* parent = nullptr);

    // Rebuilds only what changed, so the list keeps its scroll position otherwise.
    void setLists(const std::vector<FlightHistoryItem>& history, const std::vector<FlightTrendPoint>& trend);

    // For inspection: the trend card (none without trend points), its chart, the count and the rows.
    QWidget* trendCard() const { return trendCard_; }
    ChartCanvas* trendChart() const { return chart_; }
    QString countText() const;
    std::vector<HistoryRow*> rows() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void buildTrend();
    void buildRows();
    void fitChart();

    std::vector<FlightHistoryItem> history_;
    std::vector<FlightTrendPoint> trend_;
    std::function<void(const Uuid&)> open_;
    std::function<void()> back_;

    QHBoxLayout* layout_;
    ReviewCard* trendCard_ = nullptr;
    ChartCanvas* chart_ = nullptr;
    QLabel* trendTitle_ = nullptr;
    QLabel* trendCaption_ = nullptr;
    QLabel* count_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
};

}  // namespace jovra
