/*
 * Draws one labelled reading and reports the size it needs. The constructor settles the three
 * texts once; sizeHint measures them and paintEvent draws them with the same fonts and distances.
 * A change to a font or gap must therefore reach both methods, or the text no longer fits its
 * widget.
 */
#include "review/views/Stat.h"

#include <QPainter>

#include <cmath>

#include "platform/qt/AccessibleRole.h"
#include "review/ReviewWidgetText.h"
#include "review/views/ReviewStyle.h"

namespace jovra {

namespace {
QFont labelFont() { return ReviewStyle::font(9, ReviewStyle::Weight::semibold, 1.1); }
QFont valueFont() { return ReviewStyle::font(17, ReviewStyle::Weight::bold); }
QFont unitFont() { return ReviewStyle::font(10, ReviewStyle::Weight::semibold); }
}  // namespace

Stat::Stat(const std::string& label, const std::optional<std::string>& value, const std::string& unit, QWidget* parent)
    : QWidget(parent),
      label_(ReviewStyle::text(label)),
      value_(ReviewStyle::text(ReviewWidgetText::statValue(value))),
      unit_(ReviewStyle::text(ReviewWidgetText::statUnit(value, unit))) {
    // The width may grow with the layout, while the height stays at what sizeHint gives.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AccessibleRole::set(this, QAccessible::StaticText);
    const QString spoken = unit_.isEmpty() ? value_ : value_ + " " + unit_;
    // Read as it shows, label and value together, as the bar's readouts are.
    setAccessibleName(label_ + " " + spoken);
    setAccessibleDescription(spoken);
}

QSize Stat::sizeHint() const {
    // The 4 before the unit and the 2 between the rows are repeated in paintEvent.
    const double row = ReviewStyle::tabularWidth(valueFont(), value_) +
                       (unit_.isEmpty() ? 0 : 4 + QFontMetricsF(unitFont()).horizontalAdvance(unit_));
    const double width = std::max(QFontMetricsF(labelFont()).horizontalAdvance(label_), row);
    // Rounds up and adds one pixel: a width of 41.2 becomes 43.
    return QSize(
        static_cast<int>(std::ceil(width)) + 1,
        static_cast<int>(std::ceil(QFontMetricsF(labelFont()).height() + 2 + QFontMetricsF(valueFont()).height())));
}

void Stat::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF labelMetrics(labelFont());
    p.setFont(labelFont());
    p.setPen(ReviewStyle::color(Palette::dim));
    p.drawText(QPointF(0, labelMetrics.ascent()), label_);

    // Value and unit share this baseline, so the smaller unit stands level with the figure.
    const double baseline = labelMetrics.height() + 2 + QFontMetricsF(valueFont()).ascent();
    p.setFont(valueFont());
    p.setPen(palette().color(QPalette::WindowText));
    // The drawn width places the unit, which keeps it clear of the value's tabular digits.
    const double valueWidth = ReviewStyle::drawTabular(p, 0, baseline, value_);
    if (!unit_.isEmpty()) {
        p.setFont(unitFont());
        p.setPen(ReviewStyle::color(ReviewPalette::muted));
        p.drawText(QPointF(valueWidth + 4, baseline), unit_);
    }
}

}  // namespace jovra
