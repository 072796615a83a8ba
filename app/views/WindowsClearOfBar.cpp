#include "app/views/WindowsClearOfBar.h"

#include "app/MainWindowPlacement.h"
#include "flightbar/views/FlightBarHost.h"
#include "flightbar/views/FlightBarPanel.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace jovra {

namespace {

// The frame a window was last kept clear with, as a property of the window.
constexpr char kPlacedWithFrame[] = "jovraPlacedWithFrame";

QMargins frameOf(const QWidget& window) {
    const QWindow* native = window.windowHandle();
    return native ? native->frameMargins() : QMargins();
}

QRect frameKey(const QMargins& frame) {
    return {QPoint(frame.left(), frame.top()), QPoint(frame.right(), frame.bottom())};
}

bool placedWithOtherFrame(const QWidget& window) {
    const QVariant placed = window.property(kPlacedWithFrame);
    return placed.isValid() && placed.toRect() != frameKey(frameOf(window));
}

}  // namespace

WindowsClearOfBar::WindowsClearOfBar(FlightBarHost& bar) : bar_(bar) { qApp->installEventFilter(this); }

WindowsClearOfBar::~WindowsClearOfBar() { qApp->removeEventFilter(this); }

bool WindowsClearOfBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Expose) && watched->isWindowType()) {
        // The native window's show comes after the widget's own, where a dialog centres
        // itself, and before the window is mapped: moved now, it never appears under the bar.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() != watched) continue;
            if (type == QEvent::Show || placedWithOtherFrame(*window)) keepClear(window);
        }
    } else if ((type == QEvent::Resize || type == QEvent::Move) && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !window->isVisible()) return false;
        // The window's content changed its size: it may have grown off the screen or under
        // the bar. A size or place the user drags stays theirs. The window manager frames a
        // window only as it maps it, and Qt can read a frame wrong while the window manager
        // is still resizing it: a window kept clear with another frame than the one it has
        // once the window manager is done is kept clear once more.
        if (event->spontaneous() ? placedWithOtherFrame(*window) : type == QEvent::Resize) keepClear(window);
    }
    return false;
}

void WindowsClearOfBar::keepClear(QWidget* window) {
    // Ordinary windows and dialogs; the bar's own panels, menus and tooltips stay put.
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet) return;
    const QScreen* screen = window->screen();
    if (!screen) return;
    // The bar floats on the primary screen. An open bar that is not pinned closes again
    // once the pointer leaves it: the window need only stay on its screen then.
    const FlightBarModel& model = bar_.model();
    const bool barOpen =
        !model.hidden() && model.expanded() && model.pinned() && screen == QGuiApplication::primaryScreen();
    FlightBarPanel& panel = bar_.panel();
    // The frame as the window manager draws it now: the widget's own frame geometry can
    // lag behind it, for Qt refreshes the widget's copy of the frame only as the window
    // manager moves the window, and a window framed after it was last moved keeps none.
    const QMargins frame = frameOf(*window);
    window->setProperty(kPlacedWithFrame, frameKey(frame));
    const QRect now = window->geometry().marginsAdded(frame);
    const QRect kept = panel.toQt(
        MainWindowPlacement::keptClear(panel.metricsOf(*screen), model.position(), panel.fromQt(now), barOpen));
    if (kept.topLeft() == now.topLeft()) return;
    // move() takes the frame's corner by the widget's own copy of the frame: the window is
    // given the corner that puts its content where the frame drawn now needs it.
    const QPoint content = kept.topLeft() + QPoint(frame.left(), frame.top());
    window->move(content - (window->geometry().topLeft() - window->pos()));
}

}  // namespace jovra
