#pragma once

#include <QWidget>

#include <vector>

#include "scoring/PilotRatingOverview.h"

namespace jovra {

class ChartCanvas;

// The rating's progress: its chart on a fixed 0…100 scale with a label under every
// flight's number and the axis title below. The x scale is padded by a fixed number of
// points at both ends, so it is worked out again whenever the width changes.
class ProgressChart : public QWidget {
public:
    explicit ProgressChart(std::vector<PilotRatingOverview::Point> points, QWidget* parent = nullptr);

    ChartCanvas* canvas() const { return canvas_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void fit();

    std::vector<PilotRatingOverview::Point> points_;
    ChartCanvas* canvas_;
};

}  // namespace jovra
