#pragma once

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

// One offscreen application object for the whole test program. Settings and
// flights go to a folder of the program's own, never the user's.
inline QApplication& qtTestApp() {
    static int argc = 1;
    static char name[] = "test_views";
    static char* argv[] = {name, nullptr};
    static QTemporaryDir home;
    static QApplication* app = [] {
        // A 1366 x 768 laptop screen: the expanded Flight Bar leaves windows the least room there.
        QFile screen(home.path() + "/screen.json");
        if (screen.open(QIODevice::WriteOnly)) {
            screen.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                         R"( "logicalDpi": 96, "logicalBase": 96, "dpr": 1}]})");
            screen.close();
        }
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.fileName()).toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        // No session bus: the account asks no keyring, never the user's.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/jovra-test-bus");
        return new QApplication(argc, argv);
    }();
    return *app;
}
