#include "review/views/FittedLabel.h"

#include <QPainter>

#include "platform/qt/PlainText.h"

#include <algorithm>
#include <cmath>

namespace jovra {

FittedLabel::FittedLabel(const QString& text, const QFont& font, const QColor& colour, double minimumScale,
                         QWidget* parent)
    : QWidget(parent), text_(text), colour_(colour), minimumScale_(minimumScale) {
    setFont(font);
    PlainText::setHelp(this, text);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double FittedLabel::scale() const {
    const double full = QFontMetricsF(font()).horizontalAdvance(text_);
    if (full <= 0 || full <= width()) return 1;
    return std::max(minimumScale_, width() / full);
}

QSize FittedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
                 static_cast<int>(std::ceil(metrics.height())));
}

QSize FittedLabel::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void FittedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFont f = font();
    const double s = scale();
    if (s < 1 && f.pixelSize() > 0) {
        // Pixel sizes are whole; never below the smallest scale's size.
        const int smallest = static_cast<int>(std::ceil(f.pixelSize() * minimumScale_));
        f.setPixelSize(std::max({1, smallest, static_cast<int>(std::floor(f.pixelSize() * s))}));
    } else if (s < 1) {
        f.setPointSizeF(f.pointSizeF() * s);
    }
    p.setFont(f);
    p.setPen(colour_);
    const QFontMetricsF metrics(f);
    const QString shown = metrics.elidedText(text_, Qt::ElideRight, width());
    const double baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    p.drawText(QPointF(0, baseline), shown);
}

}  // namespace jovra
