/*
 * Draws the flight instruments: airspeed, attitude, altitude and vertical speed in cards, with a
 * rail of small readouts below. cards() lays everything out in fixed canvas units and canvas()
 * scales that to the widget, so the painted figures and the spoken texts over them share one
 * geometry. present() stores the values, places the spoken texts and asks for a repaint. Missing
 * values are drawn as a placeholder. Stale figures are dimmed, and the attitude card then also
 * drops its trend and heading ticks.
 */
#include "flightbar/views/InstrumentsPane.h"

#include "flightbar/views/BarPaint.h"
#include "flightbar/views/SpokenText.h"
#include "platform/qt/AccessibleRole.h"
#include "ui/style/ReadoutFormat.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace jovra {
using namespace barpaint;

namespace {

constexpr double kW = FlightInstruments::kCanvasWidth;
constexpr double kH = FlightInstruments::kCanvasHeight;
constexpr double kRailHeight = 34;

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, opacity); }
// Partly transparent, so the horizon shows through the tapes laid over it.
const QColor tapeDark = QColor::fromRgbF(0.024, 0.031, 0.039, 0.55);

// Draws with the painter's current pen, so the caller sets colour and width first.
void drawSegments(QPainter& p, const std::vector<Segment>& segments) {
    for (const Segment& s : segments) p.drawLine(QPointF(s.a.x, s.a.y), QPointF(s.b.x, s.b.y));
}

}  // namespace

InstrumentsPane::InstrumentsPane(QWidget* parent) : QWidget(parent) {
    AccessibleRole::set(this, QAccessible::Pane);
    // Mouse events skip this pane and its children and go to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (SpokenText*& readout : readouts_) readout = new SpokenText(this);
}

void InstrumentsPane::present(const FlightInstruments& instruments) {
    // Kept as a copy, because painting and resizing happen long after the caller's object is gone.
    instruments_ = instruments;
    placeReadouts();
    update();
}

void InstrumentsPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The spoken texts sit in widget pixels, so they have to be placed again when the scale
    // changes.
    placeReadouts();
}

QTransform InstrumentsPane::canvas() const {
    // The canvas at 80 % fills the 616 × 281.6 pane; other sizes scale it to fit, centred.
    const double scale = std::min(width() / kW, height() / kH);
    // A point is scaled first and then moved, so the offset is in widget pixels. A pane twice as
    // wide as the canvas but equally high gets scale 1 and half a canvas width of space on each
    // side.
    return QTransform::fromTranslate((width() - kW * scale) / 2, (height() - kH * scale) / 2).scale(scale, scale);
}

InstrumentsPane::Cards InstrumentsPane::cards() {
    Cards c;
    const double rowHeight = kH - kRailHeight - 8;
    // The attitude card takes what the three fixed columns and three gaps of 9 leave. With a
    // canvas 800 wide that is 800 - 96 - 138 - 64 - 27 = 475.
    const double attitudeWidth = kW - 96 - 138 - 64 - 3 * 9;
    c.airspeed = QRectF(0, 0, 96, rowHeight);
    c.attitude = QRectF(96 + 9, 0, attitudeWidth, rowHeight);
    c.altitude = QRectF(c.attitude.right() + 9, 0, 138, rowHeight);
    c.verticalSpeed = QRectF(c.altitude.right() + 9, 0, 64, rowHeight);
    // The first rail cell is as wide as the airspeed card above it, and the other four share the
    // rest after four gaps of 8. On a canvas 800 wide each gets 168, and the rail ends flush with
    // the cards.
    const double shared = (kW - 96 - 4 * 8) / 4;
    double x = 0;
    for (std::size_t i = 0; i < c.rail.size(); ++i) {
        const double w = i == 0 ? 96 : shared;
        c.rail[i] = QRectF(x, rowHeight + 8, w, kRailHeight);
        x += w + 8;
    }
    return c;
}

void InstrumentsPane::placeReadouts() {
    const QTransform toPane = canvas();
    const Cards c = cards();
    const auto words = instruments_.readouts();
    // Must be in the order in which readouts() returns its words, as the two are matched by index.
    // There are eight places, so readouts() must not return more.
    const QRectF where[] = {c.airspeed, c.altitude, c.verticalSpeed, c.rail[0],
                            c.rail[1],  c.rail[2],  c.rail[3],       c.rail[4]};
    // The cards are in canvas units but the texts are child widgets, so each rectangle is mapped
    // to the pane first.
    for (std::size_t i = 0; i < words.size(); ++i) readouts_[i]->say(qtext(words[i]), toPane.mapRect(where[i]));
}

void InstrumentsPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Passing true combines the scaling with the transform the painter already has instead of
    // replacing it.
    p.setTransform(canvas(), true);
    const Cards c = cards();
    paintTape(p, c.airspeed, instruments_.airspeed);
    paintAttitude(p, c.attitude);
    paintTape(p, c.altitude, instruments_.altitude);
    paintVerticalSpeed(p, c.verticalSpeed);
    paintRail(p, c.rail);
}

void InstrumentsPane::paintTape(QPainter& p, const QRectF& r, const FlightInstruments::Tape& tape) {
    card(p, r, 9, colour(Palette::surface), colour(Palette::hairline));
    const QFont labelFont = barFont(9, QFont::DemiBold, false, 1.6);
    const QFont valueFont = barFont(37, QFont::DemiBold, false, -0.8);
    // The label (12), value (44) and unit (12) with two gaps of 2 make a block 72 high, centred in
    // the card. Hence the value sits 14 below the top and the unit 60 below.
    const double block = 12 + 2 + 44 + 2 + 12;
    const double top = r.center().y() - block / 2;
    p.setFont(labelFont);
    p.setPen(colour(Palette::dim));
    p.drawText(QRectF(r.left(), top, r.width(), 12), Qt::AlignCenter, qtext(tape.label));
    p.setPen(colour(Palette::text, instruments_.stale ? 0.3 : 1.0));
    QFont f = valueFont;
    const QString value = qtext(tape.value.value_or(ReadoutFormat::missing));
    // Shrinks to 55 % when the figure does not fit.
    while (QFontMetricsF(f).horizontalAdvance(value) > r.width() - 8 && f.pixelSize() > 37 * 0.55) {
        f.setPixelSize(f.pixelSize() - 1);
    }
    p.setFont(f);
    p.drawText(QRectF(r.left(), top + 14, r.width(), 44), Qt::AlignCenter, value);
    p.setFont(barFont(9, QFont::Medium, false, 1.6));
    p.setPen(colour(Palette::dim));
    p.drawText(QRectF(r.left(), top + 60, r.width(), 12), Qt::AlignCenter, qtext(tape.unit));
}

void InstrumentsPane::paintVerticalSpeed(QPainter& p, const QRectF& r) {
    const auto& vs = instruments_.verticalSpeed;
    card(p, r, 9, colour(Palette::surface), colour(Palette::hairline));
    const double top = r.center().y() - 32;
    p.setFont(barFont(9, QFont::DemiBold, false, 1.6));
    p.setPen(colour(Palette::dim));
    p.drawText(QRectF(r.left(), top, r.width(), 12), Qt::AlignCenter, "V/S");
    p.setFont(barFont(13, QFont::Normal));
    p.setPen(toneColour(vs.arrowTone));
    p.drawText(QRectF(r.left(), top + 15, r.width(), 16), Qt::AlignCenter, qtext(vs.arrow));
    QFont f = barFont(18, QFont::DemiBold);
    const QString value = qtext(vs.text.value_or(ReadoutFormat::missing));
    // Works as in paintTape(), with the limit 18 * 0.55 = 9.9, so the smallest size is 9.
    while (QFontMetricsF(f).horizontalAdvance(value) > r.width() - 6 && f.pixelSize() > 18 * 0.55) {
        f.setPixelSize(f.pixelSize() - 1);
    }
    p.setFont(f);
    // Staleness dims the figure alone; the arrow above keeps the colour of its tone.
    p.setPen(colour(Palette::text, instruments_.stale ? 0.3 : 1.0));
    p.drawText(QRectF(r.left(), top + 34, r.width(), 20), Qt::AlignCenter, value);
    p.setFont(barFont(8.5, QFont::Medium));
    p.setPen(colour(Palette::dim));
    p.drawText(QRectF(r.left(), top + 56, r.width(), 11), Qt::AlignCenter, "FPM");
}

// Cell i of the instruments goes into rectangle i of cards(), so both must keep the same order.
void InstrumentsPane::paintRail(QPainter& p, const std::array<QRectF, 5>& cells) {
    for (std::size_t i = 0; i < instruments_.rail.size(); ++i) {
        const auto& cell = instruments_.rail[i];
        const QRectF& c = cells[i];
        card(p, c, 7, colour(Palette::surface), colour(Palette::hairline));
        const QFont labelFont = barFont(9, QFont::DemiBold, false, 1.2);
        const QFont valueFont = barFont(14, QFont::DemiBold);
        const QString label = qtext(cell.label);
        const QString value = qtext(cell.value.value_or(ReadoutFormat::missing));
        const double lw = QFontMetricsF(labelFont).horizontalAdvance(label);
        const double vw = QFontMetricsF(valueFont).horizontalAdvance(value);
        // Label, a gap of 7 and value are centred as one group: with widths of 30 and 43 it is 80
        // wide and starts 40 left of the cell's centre.
        const double start = c.center().x() - (lw + 7 + vw) / 2;
        p.setFont(labelFont);
        p.setPen(colour(Palette::dim));
        p.drawText(QRectF(start, c.top(), lw + 1, c.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        p.setFont(valueFont);
        p.setPen(colour(Palette::text, instruments_.stale ? 0.3 : 1.0));
        p.drawText(QRectF(start + lw + 7, c.top(), vw + 1, c.height()), Qt::AlignVCenter | Qt::AlignLeft, value);
    }
}

// Paints in layers: horizon, bank scale, edge tapes, heading strip and the aircraft symbol on top.
// Each save() and restore() pair confines a rotation or an opacity to its layer, so a layer added
// between them inherits neither.
void InstrumentsPane::paintAttitude(QPainter& p, const QRectF& r) {
    const auto& a = instruments_.attitude;
    const bool stale = instruments_.stale;
    const double w = r.width();
    const double h = r.height();
    const double radius = FlightInstruments::bankRadius(h);
    const QPointF centre = r.center();

    p.save();
    QPainterPath clip;
    clip.addRoundedRect(r, 9, 9);
    // The sky and ground are drawn much larger than the card and turned, so the clip keeps them
    // inside its rounded corners.
    p.setClipPath(clip);

    // Horizon: sky over ground, moved by pitch and turned against the bank.
    p.save();
    p.setOpacity(stale ? 0.35 : 1.0);
    p.translate(centre);
    // Qt applies the last transform to the points first: the horizon is shifted by pitch and then
    // turned about the centre. Since y grows downward, a positive pitch lowers the horizon. A bank
    // of 30 turns it 30 degrees anticlockwise.
    p.rotate(-a.bank);
    p.translate(0, FlightInstruments::kPitchPointsPerDegree * a.pitch);
    // Wider and taller than the card, so that a turned or shifted horizon still reaches its
    // corners.
    const double fw = 2.2 * w;
    p.fillRect(QRectF(-fw / 2, -3 * h, fw, 3 * h), colour(Palette::sky));
    p.fillRect(QRectF(-fw / 2, 0, fw, 3 * h), colour(Palette::ground));
    p.fillRect(QRectF(-fw / 2, -1, fw, 2), Qt::white);
    p.setFont(barFont(10, QFont::Medium));
    for (int n : {-20, -15, -10, -5, 5, 10, 15, 20}) {
        // Multiples of ten, negative ones included, get the long line and a number on both sides.
        // The steps of five between them get a short line without one.
        const bool major = n % 10 == 0;
        const double length = major ? 68 : 26;
        // The minus puts positive pitch above the horizon line, where y is smaller.
        const double y = -FlightInstruments::kPitchPointsPerDegree * n;
        if (n > 0) {
            p.fillRect(QRectF(-length / 2, y - 0.75, length, 1.5), white(0.62));
        } else {
            QPen dashed(white(0.62), 1.5);
            // Qt counts dashes in pen widths, so dividing by the width of 1.5 gives dashes of 5
            // and gaps of 4 canvas units.
            dashed.setDashPattern({5.0 / 1.5, 4.0 / 1.5});
            p.setPen(dashed);
            p.drawLine(QPointF(-length / 2, y), QPointF(length / 2, y));
        }
        if (major) {
            p.setPen(white(0.72));
            const QString label = QString::number(std::abs(n));
            p.drawText(QRectF(-length / 2 - 7 - 15, y - 7, 15, 14), Qt::AlignCenter, label);
            p.drawText(QRectF(length / 2 + 7, y - 7, 15, 14), Qt::AlignCenter, label);
        }
    }
    // Ends the shift, the turn and the dimming; what follows is placed in card coordinates again.
    p.restore();

    // Bank scale.
    p.save();
    p.setOpacity(stale ? 0.35 : 1.0);
    const BoxF box{r.left(), r.top(), w, h};
    p.setPen(QPen(white(0.34), 1));
    p.setBrush(Qt::NoBrush);
    const QRectF arcRect(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt takes sixteenths of a degree, anticlockwise from three o'clock. Starting at 45 degrees
    // (720) and spanning 90 (1440), the arc runs from 45 degrees right of the top to 45 left of
    // it.
    p.drawArc(arcRect, (90 - 45) * 16, 90 * 16);
    p.setPen(QPen(white(0.62), 1.5));
    drawSegments(p, FlightInstruments::bankTicks(box, radius, {10, 20, 30, 45}));
    p.save();
    p.translate(centre);
    // Turned about the centre by the same angle as the horizon, so this index moves along the
    // scale with the bank. It is drawn as an outline, because the brush is still off.
    p.rotate(-a.bank);
    p.translate(-centre);
    p.setPen(QPen(white(0.85), 1.5));
    p.drawPolygon(polygon(FlightInstruments::bankIndex(box, radius, 16, 11, false)));
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(white(0.9));
    // Drawn after the rotation is undone, so this filled index stays at the top as the mark to
    // read against.
    p.drawPolygon(polygon(FlightInstruments::bankIndex(box, radius, 1, 10, true)));
    p.restore();

    // Trend tapes at the two edges.
    const auto trendTape = [&](const QRectF& t, const std::optional<double>& value, double perUnit, double step) {
        p.fillRect(t, tapeDark);
        // Without a value, or with a stale one, the tape and its centre line remain but the ticks
        // are left out, so no old trend is shown.
        if (value && !stale) {
            p.setPen(QPen(white(0.5), 1));
            drawSegments(
                p, FlightInstruments::trendTicks({t.left(), t.top(), t.width(), t.height()}, *value, perUnit, step));
        }
        p.fillRect(QRectF(t.left(), t.center().y() - 0.75, t.width(), 1.5), colour(Palette::jovraLight));
    };
    trendTape(QRectF(r.left(), r.top(), 24, h), a.iasKt, FlightInstruments::kAirspeedPointsPerKnot,
              FlightInstruments::kAirspeedTickKt);
    trendTape(QRectF(r.right() - 24, r.top(), 24, h), a.altFt, FlightInstruments::kAltitudePointsPerFoot,
              FlightInstruments::kAltitudeTickFt);

    // Heading tape along the bottom.
    const QRectF strip(r.left(), r.bottom() - 20, w, 20);
    p.fillRect(strip, tapeDark);
    if (a.headingDeg && !stale) {
        p.setPen(QPen(white(0.5), 1));
        drawSegments(p, FlightInstruments::headingTicks({strip.left(), strip.top(), w, 20}, *a.headingDeg,
                                                        FlightInstruments::kHeadingPointsPerDegree));
        p.setFont(barFont(10, QFont::DemiBold));
        p.setPen(white(0.85));
        for (const auto& mark : FlightInstruments::cardinalMarks(*a.headingDeg)) {
            // The offset counts from the middle of the strip, and the 10 is half the width of the
            // letter's box. An offset of 30 puts the box from 20 to 40 right of the middle.
            p.drawText(QRectF(strip.center().x() + mark.offset - 10, strip.top(), 20, 14), Qt::AlignCenter,
                       QString(QChar(mark.letter)));
        }
    }
    p.fillRect(QRectF(strip.center().x() - 0.75, strip.top(), 1.5, 20), colour(Palette::jovraLight));

    // The fixed aircraft symbol.
    p.setOpacity(stale ? 0.45 : 1.0);
    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.85), 1.2));
    p.setBrush(Qt::white);
    for (const Polygon& shape : FlightInstruments::aircraftReference(box)) p.drawPolygon(polygon(shape));
    // Also ends the rounded clip set at the start of the method.
    p.restore();

    p.setRenderHint(QPainter::Antialiasing);
    // The outline comes last and outside the clip, so it lies over the tapes and keeps its full
    // width. The fill is transparent to leave the picture visible.
    card(p, r, 9, Qt::transparent, colour(Palette::hairline));
}

}  // namespace jovra
