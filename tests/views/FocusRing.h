#pragma once

#include "platform/qt/QtStyle.h"
#include "tests/support/Eventually.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>

// Keyboard focus as a user sees it: the pixels of a control that turn to the
// accent (or its light tint, on accent-filled controls) when it takes the focus.
inline int focusRingPixels(QWidget* control) {
    QWidget* window = control->window();
    window->activateWindow();
    jovra::test::eventually([&] { return window->isActiveWindow(); }, [] { QApplication::processEvents(); });
    control->clearFocus();
    QApplication::processEvents();
    const QImage before = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage after = control->grab().toImage();
    const auto accent = [](QColor c) {
        for (const auto& rgb : {jovra::Palette::jovra, jovra::Palette::jovraLight}) {
            const QColor a = jovra::QtStyle::color(rgb);
            if (std::abs(c.red() - a.red()) + std::abs(c.green() - a.green()) + std::abs(c.blue() - a.blue()) < 60)
                return true;
        }
        return false;
    };
    int ring = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (after.pixel(x, y) != before.pixel(x, y) && accent(after.pixelColor(x, y))) ++ring;
        }
    }
    return ring;
}
