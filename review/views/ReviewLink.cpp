/*
 * Draws a text button with a chevron and runs a stored action when it is clicked. The constructor
 * sets the text, sizeHint() measures it and paintEvent() places it; the last two must use the same
 * font, spacing and chevron size or the drawing no longer fits the widget. QAbstractButton
 * supplies the pressed state and the click from mouse or keyboard.
 */
#include "review/views/ReviewLink.h"

#include <QPainter>
#include <QPainterPath>

#include "review/views/ReviewStyle.h"

namespace jovra {

namespace {
// The chevron's box, about the size of an 8-point bold glyph.
constexpr double kChevronWidth = 5;
constexpr double kChevronHeight = 8;
constexpr double kSpacing = 4;

// The widget's own font is never set, so measuring and painting both have to ask for this one.
QFont titleFont() { return ReviewStyle::font(9.5, ReviewStyle::Weight::bold, 1.5); }
}  // namespace

ReviewLink::ReviewLink(const std::string& title, bool back, const std::string& help, std::function<void()> action,
                       QWidget* parent)
    : QAbstractButton(parent), back_(back), action_(std::move(action)) {
    setText(ReviewStyle::text(title));
    setToolTip(ReviewStyle::text(help));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    // Reached with the Tab key only; a mouse click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    // An empty action is allowed and makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

QSize ReviewLink::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    // Rounded up, then given 2 spare pixels: text 48.3 wide gives 48.3 + 4 + 5 = 57.3, so 58 + 2 =
    // 60.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + kSpacing + kChevronWidth)) + 2,
                 static_cast<int>(std::ceil(metrics.height())) + 4);
}

void ReviewLink::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = ReviewStyle::color(Palette::jovraLight, isDown() ? 0.6 : 1);
    p.setFont(titleFont());
    const QFontMetricsF metrics(p.font());
    const double textWidth = metrics.horizontalAdvance(text());
    const double midY = height() / 2.0;
    // With back set the chevron fills x 1 to 6 and the text starts at 10. Otherwise the text
    // starts at 0 and, if 48 wide, the chevron fills 52 to 57.
    const double chevronX = back_ ? 1 : textWidth + kSpacing;
    const double textX = back_ ? 1 + kChevronWidth + kSpacing : 0;

    p.setPen(ink);
    // drawText takes a baseline. With height 20, ascent 9 and descent 3 it is 10 + 3 = 13, so the
    // glyph box runs from 4 to 16 and sits centred.
    p.drawText(QPointF(textX, midY + (metrics.ascent() - metrics.descent()) / 2), text());

    QPainterPath chevron;
    const double top = midY - kChevronHeight / 2;
    const double bottom = midY + kChevronHeight / 2;
    // The tip points away from the text on either side, and the two ends lie nearest to it.
    const double tip = back_ ? chevronX : chevronX + kChevronWidth;
    const double ends = back_ ? chevronX + kChevronWidth : chevronX;
    chevron.moveTo(ends, top);
    chevron.lineTo(tip, midY);
    chevron.lineTo(ends, bottom);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
}

}  // namespace jovra
