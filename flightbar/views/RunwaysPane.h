#pragma once

#include "flightbar/RunwaysPaneModel.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace jovra {

// The RUNWAYS tab: nearby airports on the left with the wind card, the chosen
// airport's runway table on the right, or one placeholder message.
class RunwaysPane : public QWidget {
public:
    explicit RunwaysPane(QWidget* parent = nullptr);
    void present(const RunwaysPaneModel& model);

    // Pressing an airport picks it; showing an airport asks for its details.
    std::function<void(const std::string& ident)> onSelect;
    std::function<void(const std::string& ident)> onShow;

    // The runway table's scroll area and where its rows are, scrolled, in the pane.
    QRectF rowsViewport() const;
    QRectF rowRect(std::size_t i) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF airportRect(std::size_t i) const;

    RunwaysPaneModel model_;
    double maxScroll() const;

    std::optional<std::string> lastShown_;
    double scroll_ = 0;
};

}  // namespace jovra
