/*
 * Draws a moving map with runways, trail, airports and the aircraft, and turns mouse, wheel and
 * button input into camera changes. The camera in camera_ is what painting and hit testing project
 * with, while state_ decides where it should go. Moves suggested by state_ go through apply(),
 * which jumps or glides; drags, wheel turns and finished glides report back through cameraEnded(),
 * which may bring on another move. The overlays are painted here, but clicks and screen-reader
 * words belong to child widgets laid over the same rectangles. So a change in state_ or in size
 * needs placeButtons() as well as a repaint.
 */
#include "flightbar/views/MapPane.h"

#include "flightbar/views/BarPaint.h"
#include "flightbar/views/BaseMapPainter.h"
#include "flightbar/views/OverlayButton.h"
#include "flightbar/views/SpokenText.h"
#include "link/Geo.h"
#include "platform/qt/AccessibleRole.h"

#include <QFontMetricsF>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace jovra {
using namespace barpaint;

namespace {

// Points the map may lag behind its gliding camera between frames.
constexpr double kVisibleShift = 0.5;

// These words are both painted and spoken, so the picture and the screen reader agree.
constexpr const char* kNoPosition = "NO POSITION";
constexpr const char* kElevation = "ELEV";
constexpr const char* kFeet = "FT";
constexpr const char* kMetar = "METAR";

// Shared by the code that measures a box and the code that draws into it; a different font in one
// place would make the text miss its box.
QFont orientationFont() { return barFont(9, QFont::DemiBold, false, 1.2); }
QFont metarTextFont() { return barFont(11, QFont::Normal, true); }

// Centres a box on the given point, with the padding counted on both sides: a text 20 wide and 10
// high with padX 3 and padY 1 gets a box of 26 by 12.
QRectF labelRect(const QPointF& centre, const QString& label, const QFont& f, double padX, double padY) {
    const QFontMetricsF m(f);
    const double w = m.horizontalAdvance(label) + 2 * padX;
    const double h = m.height() + 2 * padY;
    return QRectF(centre.x() - w / 2, centre.y() - h / 2, w, h);
}

// A text on a rounded chip that keeps it readable over the map.
void labelChip(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& ink,
               const QColor& fill, double radius) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

MapPane::MapPane(QWidget* parent)
    : QWidget(parent),
      base_(BaseMapPainter::installed(), [this] { update(); }),
      animation_(new QVariantAnimation(this)),
      wheelEnd_(new QTimer(this)) {
    // Before the buttons, whose arrival a screen reader may already hear of.
    AccessibleRole::set(this, QAccessible::Canvas);
    // The pane is the parent, so Qt deletes the buttons with it. Their plus, minus and location
    // symbols are drawn in paintOverlays().
    zoomIn_ = new OverlayButton(MapPaneState::zoomInLabel, 6, this);
    zoomOut_ = new OverlayButton(MapPaneState::zoomOutLabel, 6, this);
    recentre_ = new OverlayButton(MapPaneState::recentreLabel, 16, this);
    weather_ = new OverlayButton({}, 6, this);
    for (SpokenText** text : {&orientation_, &airportCard_, &metarCard_, &noPosition_}) *text = new SpokenText(this);
    // The backdrop is invalidated before the repaint is asked for, so the next paint does not
    // reuse a picture made without the newly reported change. The later checks of tiles_ allow for
    // there being no tile layer.
    tiles_ = MapTileLayer::fromSettings([this] {
        tileBackdrop_.invalidate();
        update();
    });
    // A click on the map puts the keyboard there, so Tab goes on to its buttons.
    setFocusPolicy(Qt::ClickFocus);
    // A zoom click does not touch the camera here: it passes the direction to onZoom, true for in,
    // and does nothing if no handler is set.
    connect(zoomIn_, &QAbstractButton::clicked, this, [this] {
        if (onZoom) onZoom(true);
    });
    connect(zoomOut_, &QAbstractButton::clicked, this, [this] {
        if (onZoom) onZoom(false);
    });
    // The buttons are placed again after the move because recentring can end exploring, which is
    // what keeps this button visible.
    connect(recentre_, &QAbstractButton::clicked, this, [this] {
        apply(state_.recentre());
        placeButtons();
        update();
    });
    connect(weather_, &QAbstractButton::clicked, this, &MapPane::toggleMetar);
    placeButtons();
    // Without tracking, move events come just while a mouse button is held, which is all that
    // dragging needs.
    setMouseTracking(false);
    // The animated value is the fraction of the way travelled, from 0 to 1; apply() works out the
    // camera from it.
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    wheelEnd_->setSingleShot(true);
    // Wheel turns have no release event, so a gesture counts as ended once 250 ms pass without
    // another turn.
    wheelEnd_->setInterval(250);
    connect(wheelEnd_, &QTimer::timeout, this, [this] { cameraEnded(true); });
}

// Takes new inputs and follows a changed fix. Equal inputs return early and cost neither layout
// nor repaint.
void MapPane::present(const FlightMapInputs& inputs) {
    if (inputs == state_.inputs()) return;
    // Compared before setInputs() replaces the old fix. Until the pane has appeared the move is
    // skipped, since showEvent() asks state_ for the first one.
    const bool fixChanged = !(inputs.fix == state_.inputs().fix);
    state_.setInputs(inputs);
    if (fixChanged && appeared_) apply(state_.fixChanged());
    placeButtons();
    update();
}

void MapPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

// Brings the child widgets in line with state_ and the pane's size: position, visibility, enabled
// state and spoken words. It does not repaint, so callers that change the picture also call
// update().
void MapPane::placeButtons() {
    const bool fix = state_.inputs().fix.has_value();
    zoomIn_->setGeometry(zoomInRect().toAlignedRect());
    zoomOut_->setGeometry(zoomOutRect().toAlignedRect());
    recentre_->setGeometry(recentreRect().toAlignedRect());
    zoomIn_->setVisible(fix);
    zoomOut_->setVisible(fix);
    // Offered just while the map has been moved away from the aircraft, matching the condition
    // under which paintOverlays() draws it.
    recentre_->setVisible(fix && state_.exploring());
    const auto w = state_.weather();
    weather_->setVisible(fix && w);
    // Without weather the chip is hidden and weatherRect() is empty, so its geometry and texts are
    // left alone.
    if (w) {
        weather_->setGeometry(weatherRect().toAlignedRect());
        weather_->setEnabled(w->enabled);
        weather_->setAccessibleName(qtext(w->accessibilityLabel));
        weather_->setAccessibleDescription(w->windText ? qtext(*w->windText + " " + w->pressureLine.value_or(""))
                                                       : QString(kMetar));
    }

    // What the overlays say, for a screen reader.
    noPosition_->setVisible(!fix);
    noPosition_->say(kNoPosition, rect());
    orientation_->setVisible(fix);
    orientation_->say(qtext(state_.orientationText()), orientationRect());
    const auto card = state_.airportCard();
    airportCard_->setVisible(fix && card);
    if (card)
        airportCard_->say(qtext(card->ident) + " " + kElevation + " " + qtext(card->elevation) + " " + kFeet,
                          airportCardRect());
    metarCard_->setVisible(fix && w && w->metar);
    if (w && w->metar) metarCard_->say(qtext(w->metar->station + " " + w->metar->text), metarRect());
}

void MapPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A pane can be shown again without having left its tab, for example when the window returns.
    // The flag keeps that from restarting the view; hideEvent() clears it when the tab is really
    // left.
    if (!appeared_) {
        appeared_ = true;
        apply(state_.appear());
    }
}

void MapPane::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Leaving the tab hides this pane itself and ends it: the next time it shows, its view
    // state starts afresh. The window hiding round it (focus, the desktop) is no end.
    if (event->spontaneous() || !isHidden()) return;
    // A running glide or a pending wheel timer would otherwise still report its camera to the
    // fresh state.
    animation_->stop();
    wheelEnd_->stop();
    pressAt_.reset();
    // Exploring, an open report and the rest of the view state are dropped by starting over.
    // Inputs and the onInspect callback must be carried across, or the pane would come back
    // without data and without its listener.
    MapPaneState fresh;
    fresh.setInputs(state_.inputs());
    fresh.onInspect = state_.onInspect;
    state_ = std::move(fresh);
    appeared_ = false;
    placeButtons();
}

// Sets the distance at once, without a glide, and reports it as a change by the user.
void MapPane::setDistance(double metres) {
    animation_->stop();
    camera_.distance = metres;
    cameraEnded(true);
}

void MapPane::toggleMetar() {
    state_.toggleMetar();
    placeButtons();
    update();
}

// Carries out a move from state_; no move leaves the camera and any running glide as they are.
void MapPane::apply(const std::optional<MapPaneState::CameraMove>& move) {
    if (!move) return;
    animation_->stop();
    // Drops the handlers of the previous glide, which hold its start and target; left connected,
    // they would pull the camera about alongside the new ones. This removes every connection from
    // the animation's signals, so a lasting one made elsewhere would be lost too.
    animation_->disconnect();
    // A jump is complete here and does not pass through cameraEnded().
    if (move->durationSec <= 0) {
        camera_ = move->camera;
        update();
        return;
    }
    const MapCamera from = camera_;
    const MapCamera to = move->camera;
    // From 350 to 10 degrees the plain difference is -340, which the remainder turns into 20, so
    // the map turns 20 degrees onward instead of 340 back.
    const double turn = std::remainder(to.heading - from.heading, 360.0);  // the short way round
    animation_->setDuration(static_cast<int>(std::lround(move->durationSec * 1000)));
    connect(animation_, &QVariantAnimation::valueChanged, this, [this, from, to, turn](const QVariant& v) {
        const double t = v.toDouble();
        camera_.latitude = from.latitude + (to.latitude - from.latitude) * t;
        camera_.longitude = from.longitude + (to.longitude - from.longitude) * t;
        camera_.distance = from.distance + (to.distance - from.distance) * t;
        camera_.heading = geo::normalizedDegrees(from.heading + turn * t);
        // A glide from fix to fix moves the map by a point or two: frames only as often as
        // the picture moves visibly, not at the animation's rate.
        if (MapProjection::largestShift(painted_, camera_, width(), height()) >= kVisibleShift) update();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this, to] {
        // Lands exactly on the target. The last small steps may have gone unpainted for being
        // under kVisibleShift, and the update in cameraEnded() shows them.
        camera_ = to;
        cameraEnded(false);
    });
    animation_->start();
}

// Tells state_ where the camera came to rest and whether the user put it there: true after a drag,
// a wheel turn or setDistance(), false after a glide. The answer may be a further move, which
// starts at once.
void MapPane::cameraEnded(bool byUser) {
    apply(state_.cameraChanged(camera_, byUser));
    placeButtons();
    update();
}

// The two zoom buttons sit one above the other around the middle with a gap of 1. At height 200
// they span 79.5 to 99.5 and 100.5 to 120.5; rounded out to whole pixels for the widgets they
// become 79 to 100 and 100 to 121, which touch but do not overlap.
QRectF MapPane::zoomInRect() const { return QRectF(width() - 8 - 20, height() / 2.0 - 20.5, 20, 20); }
QRectF MapPane::zoomOutRect() const { return QRectF(width() - 8 - 20, height() / 2.0 + 0.5, 20, 20); }
QRectF MapPane::recentreRect() const { return QRectF(8, height() - 8 - 32, 32, 32); }

// The extra 14 and 8 are margins of 7 at each side and 4 above and below the text.
QRectF MapPane::orientationRect() const {
    const QFontMetricsF m(orientationFont());
    return QRectF(8, 8, m.horizontalAdvance(qtext(state_.orientationText())) + 14, m.height() + 8);
}

QRectF MapPane::airportCardRect() const { return QRectF(width() / 2.0 - 60, 8, 120, 44); }

// The report card stands 5 above the weather chip, with their right edges in line. It is empty
// when there is no report to show.
QRectF MapPane::metarRect() const {
    const auto w = state_.weather();
    if (!w || !w->metar) return {};
    const QRectF box = weatherRect();
    // Wrapped at 264, the widest card of 280 less a margin of 8 at each side. The height of 1000
    // just leaves room for the lines.
    const QRectF text =
        QFontMetricsF(metarTextFont()).boundingRect(QRectF(0, 0, 264, 1000), Qt::TextWordWrap, qtext(w->metar->text));
    const double width = std::min(280.0, text.width() + 16);
    // Top margin, station line, gap, text and bottom margin: a text 30 high gives a card of 61.
    // paintOverlays() repeats these numbers, so change them together.
    const double height = 8 + 12 + 3 + text.height() + 8;
    return QRectF(box.right() - width, box.top() - 5 - height, width, height);
}

QRectF MapPane::weatherRect() const {
    const auto w = state_.weather();
    if (!w) return {};
    const QFont f = barFont(11, QFont::DemiBold);
    const QFontMetricsF m(f);
    double width = 0;
    int lines = 1;
    if (w->windText) {
        // The 14 beside the wind text is room for its arrow: a gap of 5 and the arrow's 9. With a
        // wind text of 60 and a pressure line of 50 the content is 74 wide, and the chip 88 with
        // its side margins.
        width = std::max(m.horizontalAdvance(qtext(*w->windText)) + 14, m.horizontalAdvance(qtext(*w->pressureLine)));
        lines = 2;
    } else {
        width = m.horizontalAdvance("METAR");
    }
    // Lines are 2 apart, with 5 above and below: two lines of 14 make 40.
    const double h = lines * m.height() + (lines - 1) * 2 + 10;
    return QRectF(this->width() - 8 - width - 14, height() - 8 - h, width + 14, h);
}

// A left press may become a drag or a tap; mouseMoveEvent() and mouseReleaseEvent() settle which.
void MapPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The buttons over the map take their own clicks (a disabled one passes them here).
    const QPointF at = event->position();
    pressAt_ = at;
    lastDrag_ = at;
    dragged_ = false;
}

void MapPane::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_ || !state_.inputs().fix) return;
    const QPointF at = event->position();
    // Less than 3 points of movement still counts as a tap. lastDrag_ stays at the press until
    // then, so the first drag step makes up the whole distance and the map does not slip under the
    // pointer.
    if (!dragged_ && QLineF(*pressAt_, at).length() < 3) return;
    if (!dragged_) state_.gestureBegan();
    dragged_ = true;
    // A glide still running would fight the pointer over the camera.
    animation_->stop();
    // Keep the coordinate under the pointer under it.
    const MapProjection projection(camera_, width(), height());
    // The camera moves against the pointer: if it was over longitude 10 and is now over 12, the
    // camera's longitude drops by 2.
    const auto [lat0, lon0] = projection.coordinate({lastDrag_->x(), lastDrag_->y()});
    const auto [lat1, lon1] = projection.coordinate({at.x(), at.y()});
    camera_.latitude =
        std::clamp(camera_.latitude + lat0 - lat1, -MapProjection::kMaxLatitude, MapProjection::kMaxLatitude);
    // Wraps across the date line: 179 plus 3 is 182, which becomes -178.
    camera_.longitude = std::remainder(camera_.longitude + lon0 - lon1, 360.0);
    lastDrag_ = at;
    update();
}

void MapPane::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressAt_) return;
    const QPointF at = event->position();
    // Cleared first in either case, so later moves do not continue this press.
    pressAt_.reset();
    if (dragged_) {
        cameraEnded(true);
        return;
    }
    const MapProjection projection(camera_, width(), height());
    // A press that never became a drag picks the airport nearest to the pointer, judged with the
    // camera as it is now.
    state_.tap(state_.nearestAirport({at.x(), at.y()}, projection));
    placeButtons();
    update();
}

void MapPane::wheelEvent(QWheelEvent* event) {
    if (!state_.inputs().fix) return;
    state_.gestureBegan();
    animation_->stop();
    // Qt reports 120 for one notch of an ordinary wheel; finer devices give fractions. Each notch
    // scales the distance by 0.8, so 10000 becomes 8000 one way and 12500 the other, held between
    // 600 and 400000.
    const double notches = event->angleDelta().y() / 120.0;
    camera_.distance = std::clamp(camera_.distance * std::pow(0.8, notches), 600.0, 400000.0);
    update();
    // Starting a running timer begins its wait anew, so a series of turns is reported once, at its
    // end.
    wheelEnd_->start();
}

void MapPane::paintEvent(QPaintEvent*) {
    // Remembers which camera is on screen; apply() measures against it to decide whether a glide
    // has moved far enough for a new frame.
    painted_ = camera_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath clip;
    clip.addRoundedRect(r, 9, 9);
    p.setClipPath(clip);
    if (!state_.inputs().fix) {
        p.fillRect(r, colour(Palette::surface));
        p.setFont(barFont(10, QFont::DemiBold, false, 1.4));
        p.setPen(colour(Palette::dim));
        p.drawText(r, Qt::AlignCenter, kNoPosition);
    } else {
        paintMap(p);
        paintOverlays(p);
    }
    // The border is drawn without the clip, whose rounded edge would otherwise cut into the line.
    p.setClipping(false);
    card(p, r, 9, Qt::transparent, colour(Palette::hairline));
}

// Paints from the ground up, so later parts cover earlier ones, with the aircraft last. The fix
// must be set, as paintEvent() checks before calling.
void MapPane::paintMap(QPainter& p) {
    const MapProjection projection(camera_, width(), height());
    base_.paint(p, projection, width(), height());
    // Nothing is fetched for the place a camera stands before it has been anywhere.
    if (tiles_ && state_.hasPosition())
        tileBackdrop_.paint(p, *tiles_, camera_, width(), height(), devicePixelRatioF());

    // Runways, then the trail.
    p.setPen(QPen(colour(Palette::text, 0.55), 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    for (const auto& runway : state_.drawnRunways()) {
        const auto a = projection.point(runway.aLat, runway.aLon);
        const auto b = projection.point(runway.bLat, runway.bLon);
        if (a && b) p.drawLine(QPointF(a->x, a->y), QPointF(b->x, b->y));
    }
    const auto& trail = state_.inputs().route.points();
    // One point makes no line. Points that cannot be projected are left out, and their neighbours
    // are joined directly.
    if (trail.size() >= 2) {
        QPolygonF line;
        for (const auto& pt : trail) {
            if (const auto q = projection.point(pt.lat, pt.lon)) line << QPointF(q->x, q->y);
        }
        p.setPen(QPen(colour(Palette::jovra, 0.85), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(line);
    }

    // Runway end labels and airport markers.
    // Runway end labels, moved out along their runways where parallel ends would meet.
    const QFont endFont = barFont(8.5, QFont::DemiBold, false, 0.3);
    // These three lists share one index, so an end that cannot be projected is skipped before
    // anything is added to them.
    std::vector<QString> endLabels;
    std::vector<MapPaneState::LabelBox> boxes;
    std::vector<PointF> outwards;
    for (const auto& end : state_.drawnRunwayEnds()) {
        const auto q = projection.point(end.latitude, end.longitude);
        const auto o = projection.point(end.oppositeLat, end.oppositeLon);
        if (!q || !o) continue;
        const QString label = qtext(end.ident);
        const QRectF box = labelRect(QPointF(q->x, q->y), label, endFont, 3, 1);
        const double length = std::hypot(q->x - o->x, q->y - o->y);
        endLabels.push_back(label);
        boxes.push_back({box.x(), box.y(), box.width(), box.height()});
        // A vector of length 1 pointing from the opposite end out past this one: an end at (30,
        // 40) with its opposite at (0, 0) gives (0.6, 0.8). If both fall on the same spot, up is
        // used, which avoids dividing by zero.
        outwards.push_back(length > 0 ? PointF{(q->x - o->x) / length, (q->y - o->y) / length} : PointF{0, -1});
    }
    const auto placed = MapPaneState::placeLabels(boxes, outwards);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // An empty entry is a label that was given no place; it is not drawn.
        if (!placed[i]) continue;
        const QRectF box(placed[i]->x, placed[i]->y, placed[i]->width, placed[i]->height);
        labelChip(p, box, endLabels[i], endFont, colour(Palette::text, 0.92), colour(Palette::background, 0.72), 2.5);
    }
    // The report's airports as plain points while no marker is drawn.
    for (const auto& airport : state_.airportPoints()) {
        if (const auto q = projection.point(airport.latitude, airport.longitude)) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour(Palette::dim, 0.8));
            p.drawEllipse(QPointF(q->x, q->y), 2.5, 2.5);
        }
    }
    const QFont identFont = barFont(9, QFont::DemiBold, false, 0.6);
    for (const auto& airport : state_.drawnAirports()) {
        const auto q = projection.point(airport.latitude, airport.longitude);
        if (!q) continue;
        // This is the diameter; drawEllipse() takes half of it as the radius.
        const double ring = airport.named ? 7 : 5;
        QPointF centre(q->x, q->y);
        if (airport.named) centre.ry() -= 7;  // the stack of ring and label is centred on the airport
        p.setPen(QPen(colour(Palette::text, 0.75), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, ring / 2, ring / 2);
        if (airport.named) {
            const QString label = qtext(airport.ident);
            // Below the ring's centre come its radius of 3.5, a gap of 2 and 7 to the label's
            // middle: 12.5 in all, or 5.5 below the airport itself, as the ring was raised by 7.
            const QRectF box = labelRect(QPointF(centre.x(), centre.y() + ring / 2 + 2 + 7), label, identFont, 3, 1);
            labelChip(p, box, label, identFont, colour(Palette::text), colour(Palette::background, 0.75), 3);
        }
    }

    // The aircraft: at the centre while following, at its position while exploring.
    const auto& fix = *state_.inputs().fix;
    std::optional<PointF> at = PointF{width() / 2.0, height() / 2.0};
    if (state_.exploring()) at = projection.point(fix.latitude, fix.longitude);
    if (at) {
        p.save();
        p.translate(at->x, at->y);
        p.rotate(state_.aircraftRotation());
        // The shape is laid evenly around the origin, 17 by 21, so that it turns about its own
        // middle.
        const QPolygonF shape = polygon(chevron({-8.5, -10.5, 17, 21}));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.35));
        p.drawPolygon(shape.translated(0, 1));
        p.setPen(QPen(colour(Palette::background, 0.8), 1));
        p.setBrush(colour(Palette::jovraLight));
        p.drawPolygon(shape);
        p.restore();
    }
}

// Draws what stays fixed to the pane, whatever the map shows beneath. Boxes come from the same
// functions that placeButtons() uses, so the painted and the clickable or spoken areas match.
void MapPane::paintOverlays(QPainter& p) {
    // Orientation chip, top leading.
    const QFont chipFont = orientationFont();
    const QString orientation = qtext(state_.orientationText());
    const QRectF chipBox = orientationRect();
    p.setPen(Qt::NoPen);
    p.setBrush(colour(Palette::background, 0.75));
    p.drawRoundedRect(chipBox, 5, 5);
    p.setFont(chipFont);
    p.setPen(colour(Palette::dim));
    p.drawText(chipBox, Qt::AlignCenter, orientation);

    // Airport card, top centre.
    if (const auto cardInfo = state_.airportCard()) {
        const QRectF box = airportCardRect();
        card(p, box, 7, colour(Palette::background, 0.82), colour(Palette::hairline));
        p.setFont(barFont(13, QFont::Black, false, 1.2));
        p.setPen(colour(Palette::text));
        p.drawText(QRectF(box.left(), box.top() + 4, box.width(), 16), Qt::AlignCenter, qtext(cardInfo->ident));
        p.setFont(barFont(8.5, QFont::DemiBold, false, 1.1));
        p.setPen(colour(Palette::dim));
        // The card is 120 wide: this label takes 12 to 40, the number 40 to 80 and the unit 92 to
        // 108.
        p.drawText(QRectF(box.left() + 12, box.top() + 22, 28, 18), Qt::AlignVCenter | Qt::AlignLeft, kElevation);
        p.drawText(QRectF(box.right() - 12 - 16, box.top() + 22, 16, 18), Qt::AlignVCenter | Qt::AlignRight, kFeet);
        p.setFont(barFont(15, QFont::DemiBold));
        p.setPen(colour(Palette::text));
        p.drawText(QRectF(box.left() + 40, box.top() + 21, box.width() - 80, 20), Qt::AlignCenter,
                   qtext(cardInfo->elevation));
    }

    // Weather chip and METAR card, bottom trailing.
    if (const auto w = state_.weather()) {
        const QRectF box = weatherRect();
        card(p, box, 6, colour(Palette::background, 0.78), colour(Palette::hairline));
        // Must stay the font that weatherRect() measures with, or the lines no longer fit the
        // chip.
        const QFont f = barFont(11, QFont::DemiBold);
        const QFontMetricsF m(f);
        p.setFont(f);
        if (w->windText) {
            const QRectF first(box.left() + 7, box.top() + 5, box.width() - 14, m.height());
            p.setPen(colour(Palette::text));
            p.drawText(first, Qt::AlignRight | Qt::AlignVCenter, qtext(*w->windText));
            if (w->windArrowDeg) {
                const double tw = m.horizontalAdvance(qtext(*w->windText));
                p.save();
                // The origin moves to the arrow's middle so that it turns in place. With the
                // text's right edge at 200 and a width of 60, the middle is at 130.5 and the arrow
                // spans 126 to 135, 5 short of the text.
                p.translate(first.right() - tw - 5 - 4.5, first.center().y());
                p.rotate(*w->windArrowDeg);
                symbol(p, QRectF(-4.5, -4.5, 9, 9), "arrow.up", colour(Palette::jovraLight));
                p.restore();
            }
            p.setPen(colour(Palette::dim));
            p.drawText(QRectF(first.left(), first.bottom() + 2, first.width(), m.height()),
                       Qt::AlignRight | Qt::AlignVCenter, qtext(*w->pressureLine));
        } else {
            p.setPen(colour(Palette::dim));
            p.drawText(box, Qt::AlignCenter, kMetar);
        }
        if (w->metar) {
            const QFont metarFont = metarTextFont();
            const QRectF metarBox = metarRect();
            // Takes the margins and station line off again, leaving the text height that
            // metarRect() measured.
            const double textHeight = metarBox.height() - (8 + 12 + 3 + 8);
            card(p, metarBox, 7, colour(Palette::background, 0.92), colour(Palette::hairline));
            p.setFont(barFont(9, QFont::DemiBold, false, 1.2));
            p.setPen(colour(Palette::dim));
            p.drawText(QRectF(metarBox.left() + 8, metarBox.top() + 8, metarBox.width() - 16, 12), Qt::AlignLeft,
                       qtext(w->metar->station));
            p.setFont(metarFont);
            p.setPen(colour(Palette::text));
            p.drawText(QRectF(metarBox.left() + 8, metarBox.top() + 23, metarBox.width() - 16, textHeight),
                       Qt::TextWordWrap, qtext(w->metar->text));
        }
    }

    // Recentre button while exploring.
    if (state_.exploring()) {
        const QRectF box = recentreRect();
        p.setPen(QPen(colour(Palette::hairline), 1));
        p.setBrush(colour(Palette::background, 0.8));
        p.drawEllipse(box);
        symbol(p, box.adjusted(10, 10, -10, -10), "location.fill", colour(Palette::jovraLight));
    }

    // Missing coastline data, under the aircraft: the base map stays blank without it.
    if (const auto notice = base_.notice()) {
        const QFont f = barFont(9, QFont::DemiBold);
        const QFontMetricsF m(f);
        const QString text = m.elidedText(qtext(*notice), Qt::ElideRight, width() - 32);
        // Starting 22 below the middle clears the aircraft while following, as its outline reaches
        // less than 14 from its centre at any rotation.
        const QRectF box(width() / 2.0 - (m.horizontalAdvance(text) + 14) / 2, height() / 2.0 + 22,
                         m.horizontalAdvance(text) + 14, m.height() + 8);
        labelChip(p, box, text, f, colour(Palette::dim), colour(Palette::background, 0.75), 5);
    }

    // The tile source's attribution, bottom centre.
    if (tiles_ && !tiles_->attribution().empty()) {
        const QFont f = barFont(8, QFont::Normal);
        const QFontMetricsF m(f);
        // Long attributions are cut with an ellipsis at 45 percent of the width, 180 on a pane of
        // 400.
        const QString text = m.elidedText(qtext(tiles_->attribution()), Qt::ElideRight, width() * 0.45);
        const QRectF box(width() / 2.0 - (m.horizontalAdvance(text) + 10) / 2, height() - 6 - m.height() - 4,
                         m.horizontalAdvance(text) + 10, m.height() + 4);
        labelChip(p, box, text, f, colour(Palette::dim), colour(Palette::background, 0.7), 3);
    }

    // Scale bar, trailing edge, above the zoom buttons.
    {
        const MapProjection projection(camera_, width(), height());
        // The bar's length follows from the metres per point at the current camera, so it changes
        // with zoom. It is drawn leftward from the fixed right edge.
        const auto bar = MapPaneState::scaleBar(projection.metresPerPoint(), 80);
        const double right = width() - 8;
        const double y = zoomInRect().top() - 10;
        const QFont f = barFont(8.5, QFont::DemiBold, false, 0.4);
        p.setFont(f);
        p.setPen(colour(Palette::dim));
        p.drawText(QRectF(right - 120, y - 16, 120, 12), Qt::AlignRight | Qt::AlignBottom, qtext(bar.label));
        QPainterPath ticks;
        ticks.moveTo(right - bar.points, y - 4);
        ticks.lineTo(right - bar.points, y);
        ticks.lineTo(right, y);
        ticks.lineTo(right, y - 4);
        // The same path is drawn twice, a wide background stroke under a thin one, so the bar
        // stands out on light and dark ground.
        p.strokePath(ticks, QPen(colour(Palette::background, 0.8), 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.strokePath(ticks, QPen(colour(Palette::dim), 1.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    }

    // Zoom buttons, trailing edge.
    p.save();
    p.setOpacity(0.7);
    // Both buttons share one card, 20 wide and 41 high with the gap; the dividing line drawn below
    // fills that gap.
    const QRectF zoomBox = zoomInRect().united(zoomOutRect());
    card(p, zoomBox, 6, colour(Palette::background, 0.6), colour(Palette::hairline));
    symbol(p, zoomInRect().adjusted(6, 6, -6, -6), "plus", colour(Palette::text));
    p.fillRect(QRectF(zoomBox.center().x() - 6, zoomBox.center().y() - 0.5, 12, 1), colour(Palette::hairline));
    symbol(p, zoomOutRect().adjusted(6, 6, -6, -6), "minus", colour(Palette::text));
    p.restore();
}

}  // namespace jovra
