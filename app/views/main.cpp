// JOVRA Desktop: webcam head tracking for X-Plane, with the flight recorder,
// Flight Bar and Pilot Review. One instance per user; a second launch shows the
// running one's main window and Flight Bar and exits.

#include "app/CommandLine.h"
#include "app/KeepOnExit.h"
#include "app/views/AppDelegate.h"
#include "app/views/AppIcon.h"
#include "sys/dispatch/MainQueue.h"
#include "platform/qt/QtMainQueue.h"
#include "platform/qt/QtMessageLog.h"
#include "platform/qt/QuitOnSignal.h"
#include "platform/qt/SingleInstance.h"
#include "sys/settings/UserDefaults.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <malloc.h>

int main(int argc, char** argv) {
    using namespace jovra;
    // A long flight's track and its checkpoint text are buffers of ten to thirty
    // megabytes, made anew as the flight grows and is thinned. glibc raises its mmap
    // threshold to the size of each such buffer freed, after which the next ones come
    // from the heap and their pages stay with the process once freed (some 8 MB more
    // under a flood of flight states). A fixed threshold, above a camera frame's size,
    // maps each large buffer and gives it back when it is freed.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    QtMessageLog::install();
    // Answered before Qt needs a display and before a running instance is raised.
    if (const CommandLine command = CommandLine::parse(argc, argv); command.exitStatus) {
        std::fputs(command.output.c_str(), stdout);
        std::fputs(command.error.c_str(), stderr);
        return *command.exitStatus;
    }

    // Global hot keys, the Flight Bar's placement and keep-on-top need X11: a
    // Wayland session runs the application through XWayland, and on Wayland
    // itself only where there is no XWayland. An explicit offscreen or minimal
    // platform (tests, headless runs) stays.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform != "offscreen" && platform != "minimal") qputenv("QT_QPA_PLATFORM", "xcb;wayland");

    QApplication app(argc, argv);
    QApplication::setApplicationName("JOVRA Desktop");
    QApplication::setApplicationVersion(JOVRA_VERSION);
    QGuiApplication::setDesktopFileName(AppIcon::appId);
    QApplication::setWindowIcon(AppIcon::application());
    // The application lives on in the tray and the Flight Bar without windows.
    QApplication::setQuitOnLastWindowClosed(false);

    // Two processes must never write the same flight store.
    SingleInstance instance(SingleInstance::defaultFolder(), "jovra-desktop");
    AppDelegate* running = nullptr;
    switch (instance.acquire([&running] {
        if (running) running->reopen();
    })) {
    case SingleInstance::Outcome::acquired: break;
    case SingleInstance::Outcome::handedOver:
        std::printf("JOVRA Desktop is already running; its window and Flight Bar are shown.\n");
        return 0;
    case SingleInstance::Outcome::noAnswer:
        std::fprintf(stderr, "JOVRA Desktop seems to be running already but did not answer; nothing was started.\n");
        return 1;
    case SingleInstance::Outcome::unavailable:
        // Only a folder private to this user can hold the guard; a shared one would let
        // another user stop every launch.
        std::fprintf(stderr,
                     "JOVRA Desktop: no private runtime folder for the single-instance guard; running "
                     "without it.\n");
        break;
    }

    MainQueue::install(std::make_shared<QtMainQueue>());
    QuitOnSignal quitOnSignal;
    std::shared_ptr<UserDefaults> defaults;
    if (auto file = UserDefaults::standardFile()) defaults = std::make_shared<UserDefaults>(*file);

    int status = 0;
    {
        AppDelegate delegate(defaults);
        running = &delegate;
        KeepOnExit& atExit = KeepOnExit::process();
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [&delegate, &atExit] {
            atExit.tearingDownHere();
            delegate.willTerminate();
        });
        atExit.watch([&delegate] { delegate.keepFlights(); });
        delegate.didFinishLaunching();
        // Test rigs and demos start tracking without a click.
        if (const char* start = std::getenv("JOVRA_START_TRACKING"); start && std::strcmp(start, "1") == 0)
            delegate.model().startTracking();
        status = QApplication::exec();
        atExit.unwatch();
        running = nullptr;
    }
    MainQueue::install(nullptr);
    return status;
}
