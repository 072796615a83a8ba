/*
 * Paints one flight as a two-line button: route and start time above, duration and touchdown
 * below, with a chevron at the right. The texts are made once in the constructor, and both
 * measuring and painting read them from there. sizeHint and paintEvent work from the same fonts
 * and spacing constants, so a change to the line layout has to be made in both. When space is
 * short, only the route is cut.
 */
#include "review/views/HistoryRow.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "review/HistoryPaneText.h"
#include "review/views/ReviewStyle.h"

namespace jovra {

namespace {
using ReviewStyle::Weight;

constexpr double kLeading = 10;
// The chevron's tip is 10 from the right edge and its arms reach back to 14, so 26 leaves a gap of
// about 12 between it and the text.
constexpr double kTrailing = 26;
constexpr double kVertical = 7;
constexpr double kLineGap = 3;
constexpr double kMinGap = 8;

// The fonts come from functions so that measuring and painting can't drift apart.
QFont routeFont() { return ReviewStyle::font(14, Weight::semibold); }
QFont timeFont() { return ReviewStyle::monoFont(10, Weight::regular); }
QFont durationFont() { return ReviewStyle::font(11, Weight::regular); }
QFont touchdownFont() { return ReviewStyle::monoFont(10, Weight::regular); }

double advance(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }
}  // namespace

HistoryRow::HistoryRow(const FlightHistoryItem& item, std::function<void()> open, QWidget* parent)
    : QAbstractButton(parent),
      item_(item),
      open_(std::move(open)),
      route_(ReviewStyle::text(FlightReviewCopy::historyRoute(item))),
      started_(ReviewStyle::text(reviewDateFormat().format(item.startedAt, ReviewDateFormat::Style::dayMonthTime))),
      duration_(ReviewStyle::text(HistoryPaneText::durationLine(item))),
      touchdown_(ReviewStyle::text(FlightReviewCopy::historyTouchdown(item))) {
    setToolTip(HistoryPaneText::kRowHelp);
    setAccessibleName(ReviewStyle::text(FlightReviewCopy::historyRowDescription(item)));
    setAccessibleDescription(HistoryPaneText::kRowAccessibilityHint);
    setCursor(Qt::PointingHandCursor);
    // The row can be reached with the Tab key, but a click doesn't move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (open_) open_();
    });
}

double HistoryRow::routeWidth() const {
    // The start time keeps its full width and the route gets the rest. At a width of 300 with a
    // time of 80, that is 300 - 10 - 26 - 8 - 80 = 176. A very narrow row would go below zero, so
    // the result stops at 0.
    return std::max(0.0, width() - kLeading - kTrailing - kMinGap - advance(timeFont(), started_));
}

QString HistoryRow::shownRoute() const {
    return QFontMetricsF(routeFont()).elidedText(route_, Qt::ElideRight, routeWidth());
}

QSize HistoryRow::sizeHint() const {
    const double first = std::max(QFontMetricsF(routeFont()).height(), QFontMetricsF(timeFont()).height());
    const double second = std::max(QFontMetricsF(durationFont()).height(), QFontMetricsF(touchdownFont()).height());
    // This measures the full route, not the shortened one, so the preferred width doesn't depend
    // on the current width. Fractions are rounded up below so that no text loses its last pixel.
    const double line1 = advance(routeFont(), route_) + kMinGap + advance(timeFont(), started_);
    const double line2 = advance(durationFont(), duration_) + kMinGap + advance(touchdownFont(), touchdown_);
    return QSize(static_cast<int>(std::ceil(kLeading + std::max(line1, line2) + kTrailing)),
                 static_cast<int>(std::ceil(kVertical + first + kLineGap + second + kVertical)));
}

// The small minimum width lets the row become narrower than its texts, which is when the route is
// elided. The height stays that of the hint, since neither line wraps.
QSize HistoryRow::minimumSizeHint() const { return QSize(120, sizeHint().height()); }

void HistoryRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // The background is more opaque while the button is held down, which is the painted sign of a
    // press.
    p.fillPath(shape, ReviewStyle::color(Palette::background, isDown() ? 0.8 : 0.55));

    const double right = width() - kTrailing;
    // Each line sits on the baseline of its taller font.
    const QFontMetricsF route(routeFont());
    const QFontMetricsF time(timeFont());
    const double firstBaseline = kVertical + std::max(route.ascent(), time.ascent());
    p.setFont(routeFont());
    p.setPen(ReviewStyle::color(Palette::text));
    p.drawText(QPointF(kLeading, firstBaseline), shownRoute());
    p.setFont(timeFont());
    p.setPen(ReviewStyle::color(Palette::dim));
    // drawText starts at the left end of the text, so its measured width is taken off to make it
    // end at the right margin.
    p.drawText(QPointF(right - time.horizontalAdvance(started_), firstBaseline), started_);

    const QFontMetricsF duration(durationFont());
    const QFontMetricsF touchdown(touchdownFont());
    const double firstBottom = firstBaseline + std::max(route.descent(), time.descent());
    // With ascents of 14 and 11 and a first-line descent of 4, the first baseline is 7 + 14 = 21
    // and the second 21 + 4 + 3 + 11 = 39.
    const double secondBaseline = firstBottom + kLineGap + std::max(duration.ascent(), touchdown.ascent());
    const QColor muted = ReviewStyle::color(ReviewPalette::muted);
    p.setPen(muted);
    p.setFont(durationFont());
    p.drawText(QPointF(kLeading, secondBaseline), duration_);
    p.setFont(touchdownFont());
    p.drawText(QPointF(right - touchdown.horizontalAdvance(touchdown_), secondBaseline), touchdown_);

    // The chevron at the trailing edge, 10 points in.
    const double midY = height() / 2.0;
    // In a row 300 wide the tip is at 290 and both arms start at 286, 4 above and 4 below the
    // middle.
    const double tipX = width() - 10;
    QPainterPath chevron;
    chevron.moveTo(tipX - 4, midY - 4);
    chevron.lineTo(tipX, midY);
    chevron.lineTo(tipX - 4, midY + 4);
    p.setPen(QPen(ReviewStyle::color(Palette::dim, 0.7), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A brush would fill the open path as a triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);
}

}  // namespace jovra
