#include "app/views/WindowsClearOfBar.h"

#include "app/MainWindowPlacement.h"
#include "flightbar/views/FlightBarHost.h"
#include "flightbar/views/FlightBarPanel.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace jovra {

WindowsClearOfBar::WindowsClearOfBar(FlightBarHost& bar) : bar_(bar) { qApp->installEventFilter(this); }

WindowsClearOfBar::~WindowsClearOfBar() { qApp->removeEventFilter(this); }

bool WindowsClearOfBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWindowType()) {
        // The native window's show comes after the widget's own, where a dialog centres
        // itself, and before the window is mapped: moved now, it never appears under the bar.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() == watched) keepClear(window);
        }
    } else if (event->type() == QEvent::Resize && !event->spontaneous() && watched->isWidgetType()) {
        // The window's content changed its size: it may have grown off the screen or under
        // the bar. A size the user drags stays theirs.
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && window->isVisible()) keepClear(window);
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
    const QRect now = window->frameGeometry();
    const QRect kept = panel.toQt(
        MainWindowPlacement::keptClear(panel.metricsOf(*screen), model.position(), panel.fromQt(now), barOpen));
    if (kept.topLeft() != now.topLeft()) window->move(kept.topLeft());
}

}  // namespace jovra
