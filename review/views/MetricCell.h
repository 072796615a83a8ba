#pragma once

#include <QWidget>

#include <string>

namespace jovra {

// A label over a large value with an optional unit. The value row stays on one line: it
// shrinks down to 60 % of its size before it is cut.
class MetricCell : public QWidget {
public:
    MetricCell(const std::string& label, const std::string& value, const std::string& unit, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The scale the value row is drawn at in the current width (0.6 to 1).
    double valueScale() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double rowWidth(double scale) const;

    QString label_;
    QString value_;
    QString unit_;
};

}  // namespace jovra
