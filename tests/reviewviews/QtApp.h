#pragma once

#include <QApplication>

// One application object for the whole test program, drawing off screen.
inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "test_reviewviews";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}
