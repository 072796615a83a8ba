#include "app/views/WindowsClearOfBar.h"

#include "app/MainWindowPlacement.h"
#include "flightbar/views/FlightBarHost.h"
#include "flightbar/views/FlightBarPanel.h"

#include <QApplication>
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
        // The window's content changed its size; a size the user drags stays theirs.
        auto* window = static_cast<QWidget*>(watched);
        if (window->isWindow() && window->isVisible()) keepClear(window);
    }
    return false;
}

void WindowsClearOfBar::keepClear(QWidget* window) {
    // Ordinary windows and dialogs; the bar's own panels, menus and tooltips stay put.
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet) return;
    // An open bar that is not pinned closes again once the pointer leaves it.
    const FlightBarModel& model = bar_.model();
    if (model.hidden() || !model.expanded() || !model.pinned()) return;
    FlightBarPanel& panel = bar_.panel();
    const auto screen = panel.mainScreen();
    if (!screen) return;
    const QRect now = window->frameGeometry();
    const QRect clear = panel.toQt(MainWindowPlacement::keptClear(*screen, model.position(), panel.fromQt(now)));
    if (clear.topLeft() != now.topLeft()) window->move(clear.topLeft());
}

}  // namespace jovra
