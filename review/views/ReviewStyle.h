#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

#include "review/ReviewPalette.h"

class QPainter;
class QWidget;

// Turns the review's colours and fonts into Qt values, and draws text whose digits keep
// one width each so counters and readouts do not jitter as they change.
namespace jovra::ReviewStyle {

QColor color(Rgb c, double opacity = 1);
QColor color(Rgba c);

enum class Weight { regular, medium, semibold, bold };
// The system font at a size in points as the design gives them (one point per logical pixel).
QFont font(double points, Weight weight, double kerning = 0);
// The monospaced design at a size in points.
QFont monoFont(double points, Weight weight, double kerning = 0);
QFont font(ReviewFontSpec spec, double kerning = 0);

QString text(const std::string& utf8);
// Sets the colour a widget's text is drawn in.
void setInk(QWidget& widget, const QColor& colour);

// Width of a text when every digit is given the width of the widest digit.
double tabularWidth(const QFont& font, const QString& text);
// Draws text from a baseline start point with tabular digits; returns its width.
double drawTabular(QPainter& painter, double x, double baseline, const QString& text);

// The review's panel: a rounded rectangle of radius 9 on the surface colour with a hairline
// edge, filling the widget.
void paintSurface(QWidget& widget);

}  // namespace jovra::ReviewStyle
