/*
 * Turns the review's colour, font and text values into Qt ones and holds the drawing shared by its
 * widgets. Both font builders go through apply(), so size rounding and letter spacing are the same
 * for each. tabularWidth() and drawTabular() measure and draw with equal digit cells and must keep
 * to the same rule, or drawn text would not fill the width measured for it.
 */
#include "review/views/ReviewStyle.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace jovra::ReviewStyle {

namespace {
QFont::Weight qtWeight(Weight weight) {
    switch (weight) {
    case Weight::regular: return QFont::Normal;
    case Weight::medium: return QFont::Medium;
    case Weight::semibold: return QFont::DemiBold;
    case Weight::bold: return QFont::Bold;
    }
    // Reached only by a value outside the enum; the switch covers each named weight.
    return QFont::Normal;
}

// Sizes round to whole pixels and never fall below 1: 9.5 becomes 10 and 10.5 becomes 11. A
// kerning of 0 leaves the font's own letter spacing alone.
void apply(QFont& f, double points, Weight weight, double kerning) {
    // Sizes are logical pixels; pixel sizes keep them independent of the screen's DPI.
    f.setPixelSize(std::max(1, static_cast<int>(points + 0.5)));
    f.setWeight(qtWeight(weight));
    if (kerning != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
}

double widestDigit(const QFontMetricsF& metrics) {
    double widest = 0;
    for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, metrics.horizontalAdvance(QChar(d)));
    return widest;
}
}  // namespace

QColor color(Rgb c, double opacity) { return QColor::fromRgbF(c.red, c.green, c.blue, opacity); }
QColor color(Rgba c) { return QColor::fromRgbF(c.red, c.green, c.blue, c.opacity); }

QFont font(double points, Weight weight, double kerning) {
    QFont f;
    apply(f, points, weight, kerning);
    return f;
}

QFont monoFont(double points, Weight weight, double kerning) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    apply(f, points, weight, kerning);
    return f;
}

QFont font(ReviewFontSpec spec, double kerning) {
    // Any spec weight other than medium becomes regular.
    return monoFont(spec.pointSize, spec.weight == ReviewFontSpec::Weight::medium ? Weight::medium : Weight::regular,
                    kerning);
}

// The length is passed along, so a zero byte inside the string does not end it early.
QString text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Changes a copy of the widget's palette, so its other colours stay. Both text roles are set
// because widgets differ in which one they draw with.
void setInk(QWidget& widget, const QColor& colour) {
    QPalette pal = widget.palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    widget.setPalette(pal);
}

double tabularWidth(const QFont& f, const QString& s) {
    const QFontMetricsF metrics(f);
    const double digit = widestDigit(metrics);
    double width = 0;
    // With a digit cell of 8 and a colon of 4, "12:05" measures 4 * 8 + 4 = 36, whichever digits
    // it holds.
    for (const QChar c : s) width += c.isDigit() ? digit : metrics.horizontalAdvance(c);
    return width;
}

// Draws with the painter's current font, which must be the one given to tabularWidth() for the two
// widths to agree. Returns the width used, so a caller can go on drawing after it.
double drawTabular(QPainter& painter, double x, double baseline, const QString& s) {
    const QFontMetricsF metrics(painter.font());
    const double digit = widestDigit(metrics);
    const double start = x;
    for (const QChar c : s) {
        const double advance = metrics.horizontalAdvance(c);
        if (c.isDigit()) {
            // Centre each digit in its cell.
            painter.drawText(QPointF(x + (digit - advance) / 2, baseline), QString(c));
            x += digit;
        } else {
            painter.drawText(QPointF(x, baseline), QString(c));
            x += advance;
        }
    }
    return x - start;
}

void paintSurface(QWidget& widget) {
    QPainter p(&widget);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset keeps the 1 pixel outline inside the widget: at width 200 the path runs
    // from 0.5 to 199.5 and its stroke covers 0 to 200.
    shape.addRoundedRect(QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    p.fillPath(shape, color(Palette::surface));
    // The outline comes after the fill, which would otherwise cover its inner half.
    p.setPen(QPen(color(Palette::hairline), 1));
    p.drawPath(shape);
}

}  // namespace jovra::ReviewStyle
