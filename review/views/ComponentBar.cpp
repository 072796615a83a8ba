/*
 * Draws one row of text over a capsule-shaped bar: the name at the left, the points and their "/
 * 100" at the right. The constructor fixes the points both as text and as a number; the text
 * serves measuring, painting and accessibility, and the number sets the fill's width. sizeHint and
 * paintEvent use the same fonts and width measures, so a change to one belongs in the other.
 */
#include "review/views/ComponentBar.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "platform/qt/AccessibleRole.h"
#include "review/ReviewWidgetText.h"
#include "review/views/ReviewStyle.h"

namespace jovra {

namespace {
constexpr double kBarHeight = 4;
constexpr double kSpacing = 4;
QFont nameFont() { return ReviewStyle::font(12, ReviewStyle::Weight::semibold); }
QFont pointsFont() { return ReviewStyle::font(13, ReviewStyle::Weight::bold); }
QFont outOfFont() { return ReviewStyle::font(10, ReviewStyle::Weight::regular); }
// The taller of the two fonts sets the row's height, so neither the name nor the points run into
// the bar.
double textRowHeight() { return std::max(QFontMetricsF(nameFont()).height(), QFontMetricsF(pointsFont()).height()); }
}  // namespace

ComponentBar::ComponentBar(const std::string& name, std::optional<int> points, QWidget* parent)
    : QWidget(parent),
      name_(ReviewStyle::text(name)),
      points_(ReviewStyle::text(ReviewWidgetText::componentPoints(points))),
      value_(points) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AccessibleRole::set(this, QAccessible::StaticText);
    // Read as it shows, name and points together, as the bar's readouts are.
    setAccessibleName(name_ + " " + points_ + " / 100");
    setAccessibleDescription(points_ + " / 100");
}

QSize ComponentBar::sizeHint() const {
    // The 12 is the smallest gap between name and points, and the 4 is the gap before "/ 100" that
    // paintEvent uses as well. Rounding up below keeps a fractional width from cutting the text.
    const double text = QFontMetricsF(nameFont()).horizontalAdvance(name_) + 12 +
                        ReviewStyle::tabularWidth(pointsFont(), points_) + 4 +
                        QFontMetricsF(outOfFont()).horizontalAdvance(ReviewWidgetText::kOutOfHundred);
    return QSize(static_cast<int>(std::ceil(text)),
                 static_cast<int>(std::ceil(textRowHeight() + kSpacing + kBarHeight)));
}

// A layout may squeeze the row to 60 wide, but not below the height that text and bar need.
QSize ComponentBar::minimumSizeHint() const { return QSize(60, sizeHint().height()); }

// The track hangs from the bottom edge, so extra height goes between text and bar.
QRectF ComponentBar::trackRect() const { return QRectF(0, height() - kBarHeight, width(), kBarHeight); }

QRectF ComponentBar::fillRect() const {
    const QRectF track = trackRect();
    return QRectF(track.left(), track.top(), ReviewWidgetText::componentFillWidth(value_, track.width()), kBarHeight);
}

void ComponentBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    // The three texts share the baseline of the points font, which lines them up despite their
    // different sizes.
    const double baseline = QFontMetricsF(pointsFont()).ascent();

    p.setFont(nameFont());
    p.setPen(ink);
    p.drawText(QPointF(0, baseline), name_);

    const QFontMetricsF outOf(outOfFont());
    const double outOfWidth = outOf.horizontalAdvance(ReviewWidgetText::kOutOfHundred);
    const double pointsWidth = ReviewStyle::tabularWidth(pointsFont(), points_);
    // The right side is placed from the edge inwards: "/ 100" ends at the widget's edge, and the
    // points end 4 before it.
    const double outOfX = width() - outOfWidth;
    p.setFont(pointsFont());
    ReviewStyle::drawTabular(p, outOfX - 4 - pointsWidth, baseline, points_);
    p.setFont(outOfFont());
    p.setPen(ReviewStyle::color(ReviewPalette::muted));
    p.drawText(QPointF(outOfX, baseline), ReviewWidgetText::kOutOfHundred);

    const auto capsule = [&](const QRectF& r, const QColor& c) {
        if (r.width() <= 0) return;
        QPainterPath path;
        // Half the shorter side keeps a narrow fill round: at 4 high and 2 wide the radius is 1,
        // not 2. An empty fill has already returned, so zero points show the bare track.
        const double radius = std::min(r.height(), r.width()) / 2;
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, c);
    };
    // The track goes first, as the fill is painted over its left part.
    capsule(trackRect(), ReviewStyle::color(Palette::hairline));
    capsule(fillRect(), ReviewStyle::color(Palette::jovraLight));
}

}  // namespace jovra
