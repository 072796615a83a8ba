/*
 * Keeps a button's caption, symbol and state, and paints them in the style fixed at construction.
 * The setters store new values, keep the accessible name in step and ask for a repaint, plus a new
 * layout where the width can change. Selection changes pass through one private setter that also
 * notifies assistive tools. Hover and focus events only set flags, which painting reads later.
 */
#include "flightbar/views/BarButton.h"

#include "flightbar/views/BarAccessibility.h"
#include "flightbar/views/BarPaint.h"
#include "flightbar/views/OverlayButton.h"
#include "platform/qt/PlainText.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>

namespace jovra {
using namespace barpaint;

namespace {
QFont capsFont() { return barFont(FlightBarStatus::barCapsFont.pointSize, QFont::Black, false, 1.05); }
}  // namespace

BarButton::BarButton(Style style, QWidget* parent) : QAbstractButton(parent), style_(style) {
    BarAccessibility::install();
    setCursor(Qt::ArrowCursor);
    // Tab reaches it while the bar holds the keyboard; a click leaves the focus alone.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

// When several looks are requested, `filledLight` wins over `fill`, and either wins over
// `outlined`. The size hint follows the caption, hence the geometry update.
void BarButton::setCaption(const std::string& caption, std::optional<FlightBarStatus::Tone> fill, bool outlined,
                           bool filledLight) {
    caption_ = caption;
    setAccessibleName(qtext(caption));
    fill_ = fill;
    outlined_ = outlined;
    filledLight_ = filledLight;
    updateGeometry();
    update();
}

void BarButton::setTab(const std::string& title, bool selected) {
    caption_ = title;
    setAccessibleName(qtext(title));
    // This announces a change but does not repaint; the `update()` below does that.
    setSelected(selected);
    updateGeometry();
    update();
}

// No text is drawn in this style, so the help text doubles as the accessible name. The size is a
// fixed 24 by 24, so the layout needs no update.
void BarButton::setIcon(const std::string& symbol, const std::string& help) {
    symbol_ = symbol;
    PlainText::setHelp(this, qtext(help));
    setAccessibleName(qtext(help));
    update();
}

// The caption switches between PIN and PINNED, so the button's width changes with its state and
// the layout must be told.
void BarButton::setPin(bool pinned) {
    setSelected(pinned);
    caption_ = pinned ? "PINNED" : "PIN";
    setAccessibleName(qtext(caption_));
    symbol_ = pinned ? "pin.fill" : "pin";
    updateGeometry();
    update();
}

void BarButton::setSelected(bool selected) {
    // Setting the same value again stays silent, so refreshing the bar doesn't make a screen
    // reader repeat itself.
    if (selected == selected_) return;
    selected_ = selected;
    // The flags name which state changed, not its new value. Listeners read that back through
    // `selected()`, so the member is stored before the event goes out. Tabs report selected and
    // the others checked, matching the accessible interface.
    QAccessible::State changed;
    if (style_ == Style::tab)
        changed.selected = true;
    else
        changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

// Widths round up so the caption isn't cut: a tab caption of 40.2 needs 66.2 and gets 67. The
// pin's extra 36 covers the 25 before its text and 11 after it.
QSize BarButton::sizeHint() const {
    const double captionWidth = QFontMetricsF(capsFont()).horizontalAdvance(qtext(caption_));
    switch (style_) {
    case Style::caption: return QSize(int(std::ceil(captionWidth + 24)), 24);
    case Style::tab: return QSize(int(std::ceil(captionWidth + 26)), 22);
    case Style::icon: return QSize(24, 24);
    case Style::pin: return QSize(int(std::ceil(captionWidth + 18 + 12 + 6)), 24);
    }
    return QSize(24, 24);
}

void BarButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BarButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BarButton::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = byKeyboard(event);
    QAbstractButton::focusInEvent(event);
}

void BarButton::focusOutEvent(QFocusEvent* event) {
    // Cleared on leaving, so the next focus is judged afresh by how it arrives.
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

void BarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-unit inset keeps a 1-wide outline, which straddles its path, inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor muted = colour(FlightBarStatus::barMutedText);
    switch (style_) {
    case Style::caption: {
        // Disabled takes precedence over pressed.
        p.setOpacity(!isEnabled() ? 0.35 : isDown() ? 0.75 : 1.0);
        QColor fill = Qt::transparent;
        QColor outline = colour(Palette::dim, 0.7);
        QColor ink = muted;
        if (fill_ || filledLight_) {
            // `fill_` is dereferenced only when `filledLight_` is false, and the enclosing test
            // then guarantees it holds a tone.
            fill = filledLight_ ? colour(Palette::jovraLight) : toneColour(*fill_);
            outline = fill;
            ink = Qt::black;
        } else if (outlined_) {
            fill = colour(Palette::jovra, 0.13);
            outline = colour(Palette::jovra, 0.55);
            ink = colour(Palette::jovraLight);
        }
        p.setPen(QPen(outline, 1));
        p.setBrush(fill);
        p.drawRoundedRect(r, 7, 7);
        p.setFont(capsFont());
        p.setPen(ink);
        p.drawText(rect(), Qt::AlignCenter, qtext(caption_));
        break;
    }
    case Style::tab:
        p.setOpacity(isDown() ? 0.8 : 1.0);
        if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour(Palette::jovraLight));
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
        p.setFont(capsFont());
        p.setPen(selected_ ? QColor(Qt::black) : muted);
        p.drawText(rect(), Qt::AlignCenter, qtext(caption_));
        break;
    case Style::icon:
        if (hovering_) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour(Palette::hairline));
            p.drawRoundedRect(r, 6, 6);
        }
        // The 10-unit symbol with 7 on either side fills the 24-unit button exactly, so it sits in
        // the centre.
        symbol(p, QRectF(7, 7, 10, 10), symbol_, hovering_ ? colour(Palette::text) : muted);
        break;
    case Style::pin: {
        const QColor ink = selected_ ? colour(Palette::jovraLight) : muted;
        symbol(p, QRectF(9, 7, 10, 10), symbol_, ink);
        p.setFont(capsFont());
        p.setPen(ink);
        p.drawText(QRectF(25, 0, width() - 25, height()), Qt::AlignVCenter | Qt::AlignLeft, qtext(caption_));
        break;
    }
    }
    // The focus ring is given the widget rather than this painter, and a widget takes one active
    // painter at a time, so this one has to finish first.
    p.end();
    if (keyboardFocus_ && hasFocus()) paintFocusRing(this, style_ == Style::caption || style_ == Style::icon ? 7 : 12);
}

}  // namespace jovra
