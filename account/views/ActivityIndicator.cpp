#include "account/views/ActivityIndicator.h"

#include "platform/qt/QtStyle.h"

#include <QPainter>

namespace jovra {

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QtStyle::color(Palette::dim), 2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.drawArc(r, -angle_ * 16, 270 * 16);
}

void ActivityIndicator::showEvent(QShowEvent*) { timer_.start(); }

void ActivityIndicator::hideEvent(QHideEvent*) { timer_.stop(); }

}  // namespace jovra
