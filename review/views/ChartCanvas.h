#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "review/ChartSpec.h"

namespace jovra {

struct ChartCaption {
    enum class Anchor { leading, center, trailing };
    QString text;
    double fraction = 0;  // 0…1 along the x axis
    Anchor anchor = Anchor::center;
    QColor colour;
};

// Our small chart: draws a ChartSpec into a plot area beside its y-axis labels, places
// captions under the plot, and reports the x value under the pointer while it drags.
class ChartCanvas : public QWidget {
public:
    explicit ChartCanvas(QWidget* parent = nullptr);

    void setSpec(ChartSpec spec);
    const ChartSpec& spec() const { return spec_; }
    void setCaptions(std::vector<ChartCaption> captions);
    // Called with the x value under the pointer on every drag movement (a press counts),
    // and with nothing when the drag ends. Values left or right of the plot are passed on.
    void setScrubHandler(std::function<void(std::optional<double>)> handler);
    void setPlotHeight(int height);

    // The plot area in widget coordinates.
    QRectF plotRect() const;
    std::optional<double> xValueAt(double widgetX) const;
    QPointF position(ChartSpec::Point p) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void drawMark(QPainter& p, const ChartSpec::Mark& mark) const;
    double axisLabelWidth() const;

    ChartSpec spec_;
    std::vector<ChartCaption> captions_;
    std::function<void(std::optional<double>)> scrub_;
    int plotHeight_ = 170;
    bool dragging_ = false;
};

}  // namespace jovra
