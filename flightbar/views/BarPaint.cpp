/*
 * Holds the drawing helpers shared by the bar: colours, fonts, cards, chips, line symbols and the
 * empty-pane card. The larger helpers build on the smaller, a chip being a card with a dot, a
 * label and perhaps a symbol. Those that draw save and restore the painter, so a caller's pen,
 * brush and font survive. Measuring and drawing a chip share one font, which keeps the reserved
 * width true to the drawn label.
 */
#include "flightbar/views/BarPaint.h"

#include "flightbar/FlightBarGeometry.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace jovra::barpaint {

QColor colour(const Rgb& rgb, double opacity) { return QColor::fromRgbF(rgb.red, rgb.green, rgb.blue, opacity); }

QColor toneColour(FlightBarStatus::Tone tone) { return colour(FlightBarStatus::colour(tone)); }

QFont barFont(double pointSize, QFont::Weight weight, bool monospaced, double letterSpacing) {
    QFont f(monospaced ? "DejaVu Sans Mono" : "DejaVu Sans");
    // The size is set in whole pixels, so it does not follow the screen's DPI: 10.5 becomes 11.
    // The minimum of 1 is there because Qt rejects a pixel size of zero or less.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize))));
    f.setWeight(weight);
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QPolygonF polygon(const Polygon& points) {
    QPolygonF out;
    for (const PointF& pt : points) out << QPointF(pt.x, pt.y);
    return out;
}

void card(QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& outline) {
    p.save();
    p.setPen(QPen(outline, 1));
    p.setBrush(fill);
    // Pulling each edge in by half the line width keeps the outline within `r`, so neighbouring
    // cards don't overlap.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

namespace {
QFont chipFont() { return barFont(10.5, QFont::Bold, false, 0.84); }
}  // namespace

// Gives the width at which the whole label fits. Change the font only in `chipFont()`, or chips
// would be laid out for one text width and drawn with another.
double chipWidth(const QString& label, bool chevron) {
    return FlightBarGeometry::chipWidth(QFontMetricsF(chipFont()).horizontalAdvance(label), chevron);
}

void chip(QPainter& p, const QRectF& r, FlightBarStatus::Tone tone, const QString& label, const QColor& labelColour,
          bool chevron) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = r.height() / 2;
    card(p, r, radius, colour(Palette::surface), colour(Palette::hairline));
    // `card()` has restored the painter, so its pen and brush are gone and the dot needs its own.
    p.setPen(Qt::NoPen);
    p.setBrush(toneColour(tone));
    // The dot covers 9 to 16 from the left edge and the label starts at 22, leaving a gap of 6.
    p.drawEllipse(QRectF(r.left() + 9, r.center().y() - 3.5, 7, 7));
    p.setFont(chipFont());
    p.setPen(labelColour);
    const double labelWidth = FlightBarGeometry::chipLabelWidth(r.width(), chevron);
    const QFontMetricsF metrics(chipFont());
    // A label given its own width is drawn whole, however the sums round.
    const QString shown = metrics.horizontalAdvance(label) <= labelWidth + 0.01
                              ? label
                              : metrics.elidedText(label, Qt::ElideRight, labelWidth);
    p.drawText(QRectF(r.left() + 22, r.top(), labelWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (chevron) {
        // In a chip 100 wide the chevron covers 83 to 91, leaving 9 free at the right end.
        symbol(p, QRectF(r.right() - 9 - 8, r.center().y() - 4, 8, 8), "chevron.right",
               colour(FlightBarStatus::barMutedText));
    }
    p.restore();
}

// Shapes are laid out from the centre `m` and the half-size `h` of the shorter side, so they scale
// with `r` and stay undistorted in an oblong one. A name not listed here draws nothing. The round
// pen reaches 0.9 beyond the points given.
void symbol(QPainter& p, const QRectF& r, const std::string& name, const QColor& c) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF m = r.center();
    const double h = std::min(r.width(), r.height()) / 2;
    if (name == "chevron.up" || name == "chevron.down") {
        // Y grows downwards, so a negative `dy` lifts the tip and lowers the ends. In a 10 by 10
        // box, "chevron.up" has its tip at y 2.5 and its ends at 7.5.
        const double dy = name == "chevron.up" ? -h / 2 : h / 2;
        p.drawPolyline(QPolygonF{{m.x() - h, m.y() - dy}, {m.x(), m.y() + dy}, {m.x() + h, m.y() - dy}});
    } else if (name == "chevron.right") {
        p.drawPolyline(QPolygonF{{m.x() - h / 2, m.y() - h}, {m.x() + h / 2, m.y()}, {m.x() - h / 2, m.y() + h}});
    } else if (name == "eye.slash") {
        QPainterPath eye;
        eye.moveTo(m.x() - h, m.y());
        // A quadratic curve reaches only halfway to its control point, so each lid bulges by h / 2
        // although the control point lies h away.
        eye.quadTo(m.x(), m.y() - h, m.x() + h, m.y());
        eye.quadTo(m.x(), m.y() + h, m.x() - h, m.y());
        p.drawPath(eye);
        p.drawEllipse(m, h / 3, h / 3);
        p.drawLine(QPointF(m.x() - h, m.y() - h), QPointF(m.x() + h, m.y() + h));
    } else if (name == "pin" || name == "pin.fill") {
        // The brush must be set before the head is drawn; both variants share the outline and the
        // stem, which runs from the centre to the bottom.
        if (name == "pin.fill") p.setBrush(c);
        p.drawEllipse(QPointF(m.x(), m.y() - h / 2), h / 2, h / 2);
        p.drawLine(QPointF(m.x(), m.y()), QPointF(m.x(), m.y() + h));
    } else if (name == "plus" || name == "minus") {
        // Both signs share the horizontal bar, and plus adds the upright.
        p.drawLine(QPointF(m.x() - h, m.y()), QPointF(m.x() + h, m.y()));
        if (name == "plus") p.drawLine(QPointF(m.x(), m.y() - h), QPointF(m.x(), m.y() + h));
    } else if (name == "location.fill") {
        p.setBrush(c);
        p.drawPolygon(QPolygonF{{m.x() + h, m.y() - h},
                                {m.x() - h, m.y() - h * 0.1},
                                {m.x() - h * 0.1, m.y() + h * 0.1},
                                {m.x() + h * 0.1, m.y() + h}});
    } else if (name == "arrow.up") {
        p.drawLine(QPointF(m.x(), m.y() + h), QPointF(m.x(), m.y() - h));
        p.drawPolyline(QPolygonF{{m.x() - h / 2, m.y() - h / 2}, {m.x(), m.y() - h}, {m.x() + h / 2, m.y() - h / 2}});
    }
    p.restore();
}

void emptyPane(QPainter& p, const QRectF& r, const QString& title, const QString& message) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    card(p, r, 9, colour(Palette::surface), colour(Palette::hairline));
    const QRectF inner = r.adjusted(24, 24, -24, -24);
    p.setFont(barFont(11, QFont::DemiBold, false, 1.3));
    const QFontMetricsF titleMetrics(p.font());
    const QFont messageFont = barFont(13, QFont::Normal);
    // The message is measured with the same font, width and wrapping flags as it is drawn with;
    // otherwise a wrapped message could need more height than it is given.
    const QRectF messageBounds =
        QFontMetricsF(messageFont).boundingRect(inner, Qt::AlignHCenter | Qt::TextWordWrap, message);
    const double total = titleMetrics.height() + 8 + messageBounds.height();
    // Title, gap of 8 and message are centred as one block. With an inner height of 152, a title
    // of 13 and a message of 32, the block is 53 high and starts 49.5 below the inner top.
    const double top = inner.center().y() - total / 2;
    p.setPen(colour(Palette::dim));
    p.drawText(QRectF(inner.left(), top, inner.width(), titleMetrics.height()), Qt::AlignHCenter, title);
    p.setFont(messageFont);
    p.setPen(colour(FlightBarStatus::barMutedText));
    p.drawText(QRectF(inner.left(), top + titleMetrics.height() + 8, inner.width(), messageBounds.height()),
               Qt::AlignHCenter | Qt::TextWordWrap, message);
    p.restore();
}

}  // namespace jovra::barpaint
