#include "app/views/AppIcon.h"

#include "platform/qt/QtStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace jovra::AppIcon {
namespace {

// A viewfinder's four corner marks inside `r`, each `length` long.
QPainterPath corners(const QRectF& r, qreal length) {
    QPainterPath path;
    for (QPointF c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        const qreal dx = c.x() < r.center().x() ? length : -length;
        const qreal dy = c.y() < r.center().y() ? length : -length;
        path.moveTo(c + QPointF(dx, 0));
        path.lineTo(c);
        path.lineTo(c + QPointF(0, dy));
    }
    return path;
}

// The tray shapes: corner marks when idle; a ring while running, with bars
// when paused and a dot (filled while a face is tracked) otherwise.
QPainterPath trayShape(MenuBarText::Icon kind, bool& filledDot) {
    const QRectF r(5, 5, 34, 34);
    filledDot = kind == MenuBarText::Icon::viewfinderCircleFill;
    if (kind == MenuBarText::Icon::viewfinder) return corners(r, 9);
    QPainterPath path;
    path.addEllipse(r);
    if (kind == MenuBarText::Icon::pauseCircle) {
        path.moveTo(18, 15);
        path.lineTo(18, 29);
        path.moveTo(26, 15);
        path.lineTo(26, 29);
    } else {
        path.addEllipse(QPointF(22, 22), 6, 6);
    }
    return path;
}

}  // namespace

QIcon tray(MenuBarText::Icon kind) {
    QPixmap pixmap(44, 44);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    bool filledDot = false;
    const QPainterPath shape = trayShape(kind, filledDot);
    const QColor halo(0, 0, 0, 220);
    const QColor ink = QtStyle::color(Palette::text);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(halo, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(shape);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(shape);
    if (filledDot) {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(22, 22), 6, 6);
    }
    return QIcon(pixmap);
}

QIcon application() {
    // Drawn like the installed SVG: a dark tile, the accent's viewfinder
    // corners and a light head in the frame.
    QIcon drawn;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 256.0, size / 256.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QtStyle::color(Palette::surface));
        p.drawRoundedRect(QRectF(16, 16, 224, 224), 48, 48);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QtStyle::color(Palette::jovra), 18, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(corners(QRectF(52, 52, 152, 152), 40));
        p.setPen(Qt::NoPen);
        p.setBrush(QtStyle::color(Palette::text));
        p.drawEllipse(QPointF(128, 114), 30, 36);
        p.drawRoundedRect(QRectF(84, 156, 88, 40), 20, 20);
        drawn.addPixmap(pixmap);
    }
    return QIcon::fromTheme(appId, drawn);
}

}  // namespace jovra::AppIcon
