#pragma once

#include "flightbar/RunwaysPaneModel.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace jovra {

class OverlayButton;
class SpokenText;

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
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF airportRect(std::size_t i) const;
    QRectF windRect() const;
    // The airport buttons, and the painted words for a screen reader, over where they are drawn.
    void placeReadouts();

    RunwaysPaneModel model_;
    double maxScroll() const;

    std::optional<std::string> lastShown_;
    double scroll_ = 0;
    std::vector<OverlayButton*> airports_;
    std::vector<SpokenText*> rows_;
    SpokenText* wind_;
    SpokenText* detail_;
    SpokenText* message_;  // the placeholder, or why there are no runways
    SpokenText* footer_;
};

}  // namespace jovra
