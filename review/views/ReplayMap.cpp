/*
 * Draws a fixed map region with recorded lines on it and lays small text badges over its top edge.
 * The constructor copies what it needs from the scene; after that, the aircraft and the NO DATA
 * badge change through two setters that do nothing when the value is the same. Layout and painting
 * are tied together: placeOverlay() positions the banners, projection() reads their geometry, and
 * paintEvent() places base map, tiles, lines and symbols through that one projection. A change
 * that moves a banner therefore has to end in a repaint.
 */
#include "review/views/ReplayMap.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "flightbar/views/BaseMapPainter.h"
#include "review/ReplayScreenText.h"
#include "review/views/ReviewStyle.h"

namespace jovra {

namespace {
constexpr double kInset = 6;

// The text colour is passed by name(), which carries no alpha, so the text stays opaque while the
// background takes its alpha from `fill`. Plain text format shows any markup characters literally.
QLabel* badge(const QString& text, const QFont& font, double fill, int padX, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    const QColor base = ReviewStyle::color(withOpacity(ReviewPalette::background, fill));
    label->setStyleSheet(QString("QLabel { color: %1; background: rgba(%2,%3,%4,%5); border-radius: 5px; "
                                 "padding: 4px %6px; }")
                             .arg(ReviewStyle::color(ReviewPalette::warning).name())
                             .arg(base.red())
                             .arg(base.green())
                             .arg(base.blue())
                             .arg(base.alpha())
                             .arg(padX));
    return label;
}

QPainterPath chevron() {
    // The aircraft's arrowhead, 16 × 20 pointing up and centred on the origin: top middle,
    // bottom right, a notch on the centre line 28 % of the height above the bottom, bottom left.
    constexpr double w = 16;
    constexpr double h = 20;
    // The corners come out at (0, -10), (8, 10), (0, 4.4) and (-8, 10), the notch being 10 - 0.28
    // × 20 = 4.4. The origin must stay the centre, because paintEvent() rotates the shape about
    // it.
    QPainterPath path;
    path.moveTo(0, -h / 2);
    path.lineTo(w / 2, h / 2);
    path.lineTo(0, h / 2 - 0.28 * h);
    path.lineTo(-w / 2, h / 2);
    path.closeSubpath();
    return path;
}
}  // namespace

ReplayMap::ReplayMap(const ApproachReplayScene& scene, QWidget* parent)
    : QWidget(parent),
      flightLines_(scene.flightLines),
      approachLines_(scene.approachLines),
      region_{scene.region.centerLat, scene.region.centerLon, scene.region.latSpan, scene.region.lonSpan},
      base_(BaseMapPainter::installed(), [this] {
          showCoastlineNotice();
          update();
      }) {
    // Without a touchdown fix the member stays empty and paintEvent() draws no ring.
    if (scene.replay.touchdownFix) touchdown_ = {scene.replay.touchdownFix->lat, scene.replay.touchdownFix->lon};
    tiles_ = MapTileLayer::fromSettings([this] { update(); });
    // Mouse events pass through the map and its badges to the widget behind them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumSize(120, 90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName("Recorded route");

    const std::string notes = ReplayScreenText::notes(scene.replay);
    if (!notes.empty()) {
        notes_ = badge(ReviewStyle::text(notes), ReviewStyle::font(ReviewPalette::captionFont), 0.85, 7, this);
        notes_->setWordWrap(true);
    }
    noData_ = badge("NO DATA", ReviewStyle::font(ReviewPalette::labelFont, 1.5), 0.8, 8, this);
    // The explicit hide matters: a child that was never hidden counts as visible to its parent,
    // and placeOverlay() would reserve a row for it.
    noData_->hide();
    // Has to follow the creation of noData_, since showing a notice runs placeOverlay(), which
    // uses that badge. The call after this one covers the case without a notice.
    showCoastlineNotice();
    placeOverlay();
}

// Runs from the constructor and again from the base map's callback. An existing label ends it
// early, so repeated callbacks add no second badge.
void ReplayMap::showCoastlineNotice() {
    const auto notice = base_.notice();
    if (!notice || coastline_) return;
    coastline_ = badge(ReviewStyle::text(*notice), ReviewStyle::font(ReviewPalette::captionFont), 0.85, 7, this);
    coastline_->setWordWrap(true);
    // A child created under a parent that is already on screen stays hidden until it is shown.
    coastline_->show();
    placeOverlay();
}

// The banners that stay (notes, coastline notice) cover the top of the map: the route fits
// below them, so its end and the touchdown stay in sight. The passing NO DATA badge does
// not move the map.
RegionProjection ReplayMap::projection() const {
    // QRect::bottom() is the last row inside the banner, hence the + 1: a banner at y 6 with
    // height 20 has bottom 25 and covers 25 + 1 + 6 = 32. With neither banner nothing is covered.
    double covered = 0;
    for (const QLabel* banner : {notes_, coastline_})
        if (banner) covered = std::max(covered, banner->geometry().bottom() + 1 + kInset);
    return RegionProjection(region_, width(), height(), covered);
}

void ReplayMap::setAircraft(std::optional<Aircraft> aircraft) {
    if (aircraft == aircraft_) return;
    aircraft_ = aircraft;
    update();
}

void ReplayMap::setNoData(bool noData) {
    // isVisibleTo() tells whether the badge would show if the map did, so the comparison also
    // holds while the map itself is hidden.
    if (noData_->isVisibleTo(this) == noData) return;
    noData_->setVisible(noData);
    placeOverlay();
}

void ReplayMap::resizeEvent(QResizeEvent*) { placeOverlay(); }

void ReplayMap::placeOverlay() {
    // Leaves the inset free on both sides, so a map 330 wide gives 318. The floor of 0 prevents a
    // negative width on a very narrow map.
    const int room = std::max(0, width() - static_cast<int>(2 * kInset));
    int y = static_cast<int>(kInset);
    // A wrapping text across the map's width, then the next one below it.
    const auto wide = [&](QLabel* label) {
        // heightForWidth() is -1 for a label whose height does not depend on its width; the size
        // hint then supplies the height.
        const int h = label->heightForWidth(room);
        label->setGeometry(static_cast<int>(kInset), y, room, h > 0 ? h : label->sizeHint().height());
        y += label->height() + 4;
    };
    if (notes_) wide(notes_);
    noData_->adjustSize();
    noData_->move(static_cast<int>(kInset), y);
    if (noData_->isVisibleTo(this)) y += noData_->height() + 4;
    if (coastline_) wide(coastline_);
    update();  // the route fits below the banners
}

void ReplayMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 7, 7);
    p.setClipPath(clip);
    // Taken once per paint, so that the layers line up with each other.
    const RegionProjection map = projection();
    base_.paint(p, map.mapProjection(), width(), height());
    if (tiles_) {
        tiles_->paint(p, map.mapProjection(), width(), height());
        // The source's attribution, bottom trailing.
        const QFont f = ReviewStyle::font(ReviewPalette::captionFont);
        const QFontMetricsF m(f);
        // The 12 is the box's 8 of padding plus its right margin of 4. On a map 330 wide the text
        // gets at most 318, which puts the box's left edge at 330 - 4 - 318 - 8 = 0.
        const QString text = m.elidedText(ReviewStyle::text(tiles_->attribution()), Qt::ElideRight, width() - 12);
        if (!text.isEmpty()) {
            const QRectF box(width() - 4 - m.horizontalAdvance(text) - 8, height() - 4 - m.height() - 2,
                             m.horizontalAdvance(text) + 8, m.height() + 2);
            p.setPen(Qt::NoPen);
            p.setBrush(ReviewStyle::color(withOpacity(ReviewPalette::background, 0.7)));
            p.drawRoundedRect(box, 3, 3);
            p.setFont(f);
            p.setPen(ReviewStyle::color(ReviewPalette::textTertiary));
            p.drawText(box, Qt::AlignCenter, text);
        }
    }

    const auto polyline = [&](const ApproachReplayScene::Polyline& line, const QPen& pen) {
        QPainterPath path;
        bool open = false;
        // For points A, B, one that cannot be placed, then C and D, the path holds two separate
        // strokes, A to B and C to D.
        for (const auto& c : line) {
            const auto pt = map.point(c.lat, c.lon);
            if (!pt) {
                open = false;  // an unplaceable point breaks the line rather than joining across it
                continue;
            }
            if (open)
                path.lineTo(pt->x, pt->y);
            else
                path.moveTo(pt->x, pt->y);
            open = true;
        }
        p.strokePath(path, pen);
    };
    for (const auto& line : flightLines_)
        polyline(line, QPen(ReviewStyle::color(withOpacity(ReviewPalette::textTertiary, 0.6)), 2, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
    for (const auto& line : approachLines_)
        polyline(line,
                 QPen(ReviewStyle::color(ReviewPalette::accent), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    if (touchdown_)
        if (const auto t = map.point(touchdown_->lat, touchdown_->lon)) {
            p.setPen(QPen(ReviewStyle::color(ReviewPalette::textPrimary), 2));
            // The attribution box leaves a fill brush set; without clearing it the ring would
            // become a disc.
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(t->x, t->y), 5.5, 5.5);  // an 11-pt circle, stroked on its edge
        }

    if (aircraft_)
        if (const auto a = map.point(aircraft_->lat, aircraft_->lon)) {
            p.save();
            p.translate(a->x, a->y);
            QPainterPath symbol;
            if (aircraft_->headingDeg) {
                // Positive angles turn clockwise on screen, so a heading of 0 leaves the arrowhead
                // pointing up and 90 points it right.
                p.rotate(*aircraft_->headingDeg);
                symbol = chevron();
            } else {
                // Without a heading the symbol is a round dot, which suggests no direction.
                symbol.addEllipse(QPointF(0, 0), 6, 6);
            }
            // A soft shadow (black at 0.6, about 2 pt wide) keeps the symbol readable over the route.
            p.strokePath(symbol, QPen(QColor(0, 0, 0, 77), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.strokePath(symbol, QPen(QColor(0, 0, 0, 153), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // Must follow the two shadow strokes. They are centred on the outline, so the fill
            // hides their inner halves and leaves 2 and 1 units showing outside it.
            p.fillPath(symbol, ReviewStyle::color(ReviewPalette::textPrimary));
            if (aircraft_->headingDeg)
                p.strokePath(symbol, QPen(ReviewStyle::color(withOpacity(ReviewPalette::background, 0.8)), 1));
            p.restore();
        }
}

}  // namespace jovra
