#pragma once

#include <QApplication>
#include <QTemporaryDir>

// One offscreen application object for the whole test program. Settings and
// flights go to a folder of the program's own, never the user's.
inline QApplication& qtTestApp() {
    static int argc = 1;
    static char name[] = "test_views";
    static char* argv[] = {name, nullptr};
    static QTemporaryDir home;
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        // No session bus: the account asks no keyring, never the user's.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/jovra-test-bus");
        return new QApplication(argc, argv);
    }();
    return *app;
}
