#include "flightbar/views/OverlayButton.h"

#include "flightbar/views/BarPaint.h"

#include <QFocusEvent>
#include <QPainter>

namespace jovra {
using namespace barpaint;

OverlayButton::OverlayButton(const QString& name, double radius, QWidget* parent)
    : QAbstractButton(parent), radius_(radius) {
    setAccessibleName(name);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

void OverlayButton::paintEvent(QPaintEvent*) {
    if (keyboardFocus_ && hasFocus()) paintFocusRing(this, radius_);
}

void OverlayButton::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = byKeyboard(event);
    QAbstractButton::focusInEvent(event);
}

void OverlayButton::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

void paintFocusRing(QWidget* control, double radius) {
    QPainter p(control);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour(Palette::jovraLight), 1.5));
    p.setBrush(Qt::NoBrush);
    const QRectF r = QRectF(control->rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.drawRoundedRect(r, std::min(radius, r.height() / 2), std::min(radius, r.height() / 2));
}

bool byKeyboard(const QFocusEvent* event) {
    return event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
           event->reason() == Qt::ShortcutFocusReason;
}

}  // namespace jovra
