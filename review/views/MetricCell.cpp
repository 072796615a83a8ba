/*
 * Paints a caption and a value row directly, with no child widgets. The three strings are fixed at
 * construction. rowWidth measures the value row for the size hint, for the choice of scale and for
 * the paint step's last check, so it has to match what paintEvent draws.
 */
#include "review/views/MetricCell.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/qt/AccessibleRole.h"
#include "review/ReviewWidgetText.h"
#include "review/views/ReviewStyle.h"

namespace jovra {

namespace {
constexpr double kValueSize = 22;
constexpr double kUnitSize = 11;
constexpr double kMinimumScale = 0.6;
QFont valueFont(double scale) { return ReviewStyle::font(kValueSize * scale, ReviewStyle::Weight::medium); }
QFont unitFont(double scale) { return ReviewStyle::monoFont(kUnitSize * scale, ReviewStyle::Weight::regular); }
QFont labelFont() { return ReviewStyle::font(ReviewPalette::labelFont, 1.5); }
}  // namespace

MetricCell::MetricCell(const std::string& label, const std::string& value, const std::string& unit, QWidget* parent)
    : QWidget(parent),
      label_(ReviewStyle::text(label)),
      value_(ReviewStyle::text(value)),
      unit_(ReviewStyle::text(unit)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AccessibleRole::set(this, QAccessible::StaticText);
    const QString spoken = ReviewStyle::text(ReviewWidgetText::metricAccessibilityValue(value, unit));
    // Read as it shows, label and value together, as the bar's readouts are.
    setAccessibleName(label_ + " " + spoken);
    setAccessibleDescription(spoken);
}

// The gap before the unit is 3 pixels at full size and shrinks with the row, the same offset
// paintEvent uses. The value is measured with tabularWidth because it is drawn with drawTabular; a
// plain text advance could differ from that.
double MetricCell::rowWidth(double scale) const {
    double width = ReviewStyle::tabularWidth(valueFont(scale), value_);
    if (!unit_.isEmpty()) width += 3 * scale + QFontMetricsF(unitFont(scale)).horizontalAdvance(unit_);
    return width;
}

QSize MetricCell::sizeHint() const {
    const double width = std::max(QFontMetricsF(labelFont()).horizontalAdvance(label_), rowWidth(1));
    // Fractional text sizes are rounded up, and one spare pixel of width keeps rounding from
    // shrinking or cutting a cell laid out at its hint.
    return QSize(
        static_cast<int>(std::ceil(width)) + 1,
        static_cast<int>(std::ceil(QFontMetricsF(labelFont()).height() + 4 + QFontMetricsF(valueFont(1)).height())));
}

// A layout may squeeze the cell to 40 pixels because the text shrinks and is then cut. The height
// does not give way.
QSize MetricCell::minimumSizeHint() const { return QSize(40, sizeHint().height()); }

// Starts at the ratio of available to full width and takes the first step that fits. With 80
// pixels for a row of 100 it tries 0.8, then 0.78 and so on. With 50 pixels the ratio 0.5 is
// raised to 0.6, the loop does not run, and 0.6 is returned whether it fits or not.
double MetricCell::valueScale() const {
    const double full = rowWidth(1);
    if (full <= width() || full <= 0) return 1;
    // Font sizes snap to whole pixels, so step down until the row fits.
    for (double scale = std::max(kMinimumScale, width() / full); scale > kMinimumScale; scale -= 0.02)
        if (rowWidth(scale) <= width()) return scale;
    return kMinimumScale;
}

void MetricCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF labelMetrics(labelFont());
    p.setFont(labelFont());
    p.setPen(ReviewStyle::color(ReviewPalette::textTertiary));
    p.drawText(QPointF(0, labelMetrics.ascent()), labelMetrics.elidedText(label_, Qt::ElideRight, width()));

    const double scale = valueScale();
    // The ascent is that of the full-size font, so a shrunken value keeps the baseline it would
    // have at scale 1 and stays level with cells of the same label height.
    const double baseline = labelMetrics.height() + 4 + QFontMetricsF(valueFont(1)).ascent();
    p.setClipRect(rect());
    QString value = value_;
    QString unit = unit_;
    // Once the unit is gone the value has the full width to itself, and elidedText returns it
    // unchanged if it now fits.
    if (rowWidth(scale) > width()) {
        // Still too wide at the smallest size: cut the unit first, then the value.
        unit.clear();
        value = QFontMetricsF(valueFont(scale)).elidedText(value_, Qt::ElideRight, width());
    }
    p.setFont(valueFont(scale));
    p.setPen(ReviewStyle::color(ReviewPalette::textPrimary));
    const double valueWidth = ReviewStyle::drawTabular(p, 0, baseline, value);
    if (!unit.isEmpty()) {
        p.setFont(unitFont(scale));
        p.setPen(ReviewStyle::color(ReviewPalette::textSecondary));
        p.drawText(QPointF(valueWidth + 3 * scale, baseline), unit);
    }
}

}  // namespace jovra
