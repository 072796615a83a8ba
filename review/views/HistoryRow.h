#pragma once

#include <QAbstractButton>

#include <functional>

#include "scoring/FlightHistoryItem.h"

namespace jovra {

// One flight of the history list: route and start time over duration and touchdown rate.
// The whole row takes the click and opens the flight.
class HistoryRow : public QAbstractButton {
public:
    HistoryRow(const FlightHistoryItem& item, std::function<void()> open, QWidget* parent = nullptr);

    const FlightHistoryItem& item() const { return item_; }
    QString route() const { return route_; }
    QString durationLine() const { return duration_; }
    QString touchdown() const { return touchdown_; }
    // The route as drawn at the current width: one line, cut with an ellipsis.
    QString shownRoute() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double routeWidth() const;

    FlightHistoryItem item_;
    std::function<void()> open_;
    QString route_;
    QString started_;
    QString duration_;
    QString touchdown_;
};

}  // namespace jovra
