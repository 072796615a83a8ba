#pragma once

#include "flightbar/FlightBarStatus.h"
#include "flightbar/FlightInstruments.h"
#include "ui/style/Palette.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <string>

class QPainter;

namespace jovra::barpaint {

QColor colour(const Rgb& rgb, double opacity = 1.0);
QColor toneColour(FlightBarStatus::Tone tone);
QFont barFont(double pointSize, QFont::Weight weight, bool monospaced = false, double letterSpacing = 0);
inline QString qtext(const std::string& s) { return QString::fromStdString(s); }
QPolygonF polygon(const Polygon& points);

// A rounded rectangle filled and outlined with a 1-point line, as every card of the bar.
void card(QPainter& p, const QRectF& r, double radius, const QColor& fill, const QColor& outline);
// A capsule chip: dot, label and an optional trailing chevron; a label longer than the
// chip leaves room for ends in an ellipsis.
void chip(QPainter& p, const QRectF& r, FlightBarStatus::Tone tone, const QString& label, const QColor& labelColour,
          bool chevron);
double chipWidth(const QString& label, bool chevron);
// Draws a named symbol of the bar ("chevron.up", "eye.slash", "pin", "plus", ...) centred in `r`.
void symbol(QPainter& p, const QRectF& r, const std::string& name, const QColor& colour);
// The placeholder card of a pane with nothing to show.
void emptyPane(QPainter& p, const QRectF& r, const QString& title, const QString& message);

}  // namespace jovra::barpaint
