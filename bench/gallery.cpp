// Renders views in named states to PNG files, offscreen, from canned model
// values, so every state can be looked at without a camera or a simulator.
//
//   QT_QPA_PLATFORM=offscreen build/bench/gallery <out-folder> [state ...]
//
// With no state named, every state is rendered. `gallery --list` names them.

#include "account/views/AccountGallery.h"
#include "app/AppModel.h"
#include "tracking/AppState.h"
#include "app/views/AppIcon.h"
#include "app/views/ContentView.h"
#include "app/views/QuitConfirmBox.h"
#include "app/views/TrayMenu.h"
#include "bench/BaseMapReady.h"
#include "bench/GalleryCommandLine.h"
#include "flightbar/FlightBarModel.h"
#include "platform/qt/QtMainQueue.h"
#include "review/views/ReviewGallery.h"
#include "sys/dispatch/MainQueue.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace jovra;

// The base that the running states start from: a live camera, a tracked face and a link still
// waiting. Each state then overrides just the fields it is about, so a value changed here alters
// every picture built on it. The idle and settings-reset states start from a plain AppState
// instead.
AppState runningState() {
    AppState s;
    s.isRunning = true;
    s.camera = CameraStatus::live("Integrated Camera");
    s.framesPerSecond = 29.7;
    s.face = FaceState::tracking;
    s.confidence = 0.82f;
    s.link = LinkState::waiting;
    return s;
}

// The key is at once the name on the command line, the name --list prints and the stem of the PNG
// file. The map sorts by key, so a full run follows the alphabet and not the order written here.
// Two keys are also spelled out elsewhere: renderMenu() fetches "main-running-not-centred" with
// at(), which throws if it is gone, and render() compares against "main-tracking-connected".
const std::map<std::string, std::function<AppState()>>& states() {
    static const std::map<std::string, std::function<AppState()>> all{
        {"main-idle", [] { return AppState{}; }},
        {"main-running-not-centred",
         [] {
             AppState s = runningState();
             s.face = FaceState::searching;
             s.confidence = 0.2f;
             s.notice = "Sit as you fly, look at the screen, then press Center View.";
             return s;
         }},
        {"main-settings-reset",
         [] {
             AppState s;
             // The wording is taken from AppModel and not copied, so the picture follows when the
             // text changes. The path is a canned value.
             s.notice = AppModel::settingsResetNotice(
                 "/home/pilot/.config/JOVRA Desktop/settings.json.unreadable-20260314T090000Z");
             return s;
         }},
        {"main-flights-not-saved",
         [] {
             AppState s = runningState();
             s.isCentered = true;
             s.link = LinkState::connected;
             // A made error code supplies the cause, so no full disk is needed to see this notice.
             s.notice = AppModel::flightsNotSavedNotice("/home/pilot/.local/share/JOVRA Desktop",
                                                        std::make_error_code(std::errc::no_space_on_device));
             return s;
         }},
        {"main-flights-in-the-air-not-kept",
         [] {
             AppState s = runningState();
             s.isCentered = true;
             s.link = LinkState::connected;
             s.notice = AppModel::flightsInTheAirNotKeptNotice("/home/pilot/.local/share/JOVRA Desktop",
                                                               std::make_error_code(std::errc::read_only_file_system));
             return s;
         }},
        {"main-link-another-instance",
         [] {
             AppState s = runningState();
             s.isCentered = true;
             // Replaces the waiting link of runningState(): tracking runs and is centred here
             // while the link stays idle.
             s.link = LinkState::idle;
             s.notice = AppModel::folderInUseNotice("/home/pilot/.local/share/JOVRA Desktop");
             return s;
         }},
        {"main-tracking-connected",
         [] {
             AppState s = runningState();
             s.isCentered = true;
             s.link = LinkState::connected;
             s.sensitivity = 1.25;
             return s;
         }},
        {"main-paused",
         [] {
             AppState s = runningState();
             s.isCentered = true;
             s.isPaused = true;
             s.link = LinkState::connected;
             s.keepOnTop = true;
             return s;
         }},
    };
    return all;
}

// Shows the view, lets pending events run and writes what it then looks like. The grab inside the
// callback is thrown away; the one that counts is taken after awaitBaseMap() has returned. False
// means that the file could not be written.
bool save(QWidget& view, const std::string& name, const QString& folder) {
    view.show();
    QApplication::processEvents();
    awaitBaseMap([&] { view.grab(); });
    // The suffix selects the PNG format. Rendering a state again into the same folder replaces its
    // earlier picture.
    const QString file = QDir(folder).filePath(QString::fromStdString(name) + ".png");
    if (!view.grab().save(file)) {
        std::fprintf(stderr, "gallery: could not write %s\n", file.toLocal8Bit().constData());
        return false;
    }
    std::printf("%s\n", file.toLocal8Bit().constData());
    return true;
}

// The main window with its menu bar and one of its menus open below its title.
const std::map<std::string, std::string>& menuStates() {
    // The second string must equal the text of a top-level menu once its '&' is removed:
    // "&Tracking" would match "Tracking".
    static const std::map<std::string, std::string> all{
        {"main-menu-app", "JOVRA Desktop"},
        {"main-menu-tracking", "Tracking"},
        {"main-menu-flightbar", "Flight Bar"},
        {"main-menu-help", "Help"},
    };
    return all;
}

// An open menu is a window of its own, so grabbing the main window would not include it. The menu
// is therefore grabbed separately and painted onto the window's picture at the place where it
// would drop down.
bool renderMenu(const std::string& name, const std::string& title, const QString& folder) {
    ContentView view(ContentView::Actions{});
    const AppState state = states().at("main-running-not-centred")();
    view.render(state, false);
    FlightBarModel bar(nullptr);
    TrayMenu::Inputs in;
    // The lambda holds its own copy of the state, so the menus describe the same moment as the
    // window behind them.
    in.app = [state] { return state; };
    TrayMenu menus(in, {}, bar);
    view.setMenus([&menus](QMenuBar* menuBar) { menus.fillMenuBar(menuBar); });
    view.show();
    QApplication::processEvents();
    QPixmap picture = view.grab();
    for (QAction* top : view.menuBar()->actions()) {
        if (QString(top->text()).remove('&').toStdString() != title) continue;  // '&' marks the mnemonic
        QMenu* menu = top->menu();
        // The menu is never popped up, so the signal is sent by hand to run whatever is connected
        // to it. It has to come before adjustSize(), which measures the entries present at that
        // time.
        emit menu->aboutToShow();
        menu->adjustSize();
        QPainter p(&picture);
        // QRect's bottom is its last row inside: an entry at y 0 that is 24 high gives 23, so the
        // menu covers the bar's lowest row.
        const QPoint below = view.menuBar()->actionGeometry(top).bottomLeft();
        // Keeps the menu within the right edge: in a picture 800 wide, a menu 240 wide under an
        // entry at 700 is drawn at 560.
        p.drawPixmap(std::min(below.x(), picture.width() - menu->width()), below.y(), menu->grab());
    }
    const QString file = QDir(folder).filePath(QString::fromStdString(name) + ".png");
    if (!picture.save(file)) return false;
    std::printf("%s\n", file.toLocal8Bit().constData());
    return true;
}

// The Quit box while flights wait: for room on the disk, and for a folder that cannot be written.
const std::map<std::string, std::errc>& quitStates() {
    static const std::map<std::string, std::errc> all{
        {"quit-flights-not-saved-full", std::errc::no_space_on_device},
        {"quit-flights-not-saved-read-only", std::errc::read_only_file_system},
    };
    return all;
}

// Builds two unstored flights that share one cause: a finished one begun at 09:00, and a copy
// begun 95 minutes later, at 10:35, that is still in progress. The box thus has to word both cases
// at once.
bool renderQuit(const std::string& name, std::errc cause, const QString& folder) {
    using namespace std::chrono;
    FlightRecorder::UnstoredFlight finished;
    finished.startedAt = sys_days{2026y / 3 / 14} + hours{9};
    finished.error = std::make_error_code(cause);
    FlightRecorder::UnstoredFlight inTheAir = finished;
    inTheAir.startedAt += minutes{95};
    inTheAir.inProgress = true;
    const auto ask = QuitConfirmation::make({finished, inTheAir}, "/home/pilot/.local/share/JOVRA Desktop");
    const std::unique_ptr<QMessageBox> box(QuitConfirmBox::make(*ask, nullptr, [] {}));
    // The unique_ptr owns the box. Were it to delete itself on closing, it would be deleted a
    // second time here.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    return save(*box, name, folder);
}

// The four tray icons and the application icon on a light and a dark panel.
bool renderIcons(const QString& folder) {
    // Five cells of 52 and a margin of 8 make 268 by 104. The 44-pixel icons start at x 8, 60,
    // 112, 164 and 216, so the last ends at 260 and leaves 8 on the right too.
    QPixmap picture(5 * 52 + 8, 2 * 52);
    QPainter p(&picture);
    const QColor panels[] = {QColor(0xf6, 0xf5, 0xf4), QColor(0x24, 0x24, 0x24)};
    for (int row = 0; row < 2; ++row) {
        // A new QPixmap has undefined contents; the two rows together cover all of it.
        p.fillRect(0, row * 52, picture.width(), 52, panels[row]);
        int x = 8;
        for (auto kind : {MenuBarText::Icon::viewfinder, MenuBarText::Icon::viewfinderCircle,
                          MenuBarText::Icon::viewfinderCircleFill, MenuBarText::Icon::pauseCircle}) {
            p.drawPixmap(x, row * 52 + 4, AppIcon::tray(kind).pixmap(44, 44));
            x += 52;
        }
        p.drawPixmap(x, row * 52 + 4, AppIcon::application().pixmap(44, 44));
    }
    // The painter must let go of the pixmap before it is saved.
    p.end();
    const QString file = QDir(folder).filePath("tray-icons.png");
    if (!picture.save(file)) return false;
    std::printf("%s\n", file.toLocal8Bit().constData());
    return true;
}

// The first set that knows the name wins, so a name must be unique across all the sets; a
// duplicate in a later one could not be reached. An unknown name is reported and counts as a
// failure.
bool render(const std::string& name, const QString& folder) {
    if (name == "tray-icons") return renderIcons(folder);
    if (auto menu = menuStates().find(name); menu != menuStates().end()) return renderMenu(name, menu->second, folder);
    if (auto quit = quitStates().find(name); quit != quitStates().end()) return renderQuit(name, quit->second, folder);
    if (auto review = reviewGalleryStates().find(name); review != reviewGalleryStates().end()) {
        const auto view = review->second();
        return save(*view, name, folder);
    }
    if (auto account = accountGalleryStates().find(name); account != accountGalleryStates().end()) {
        const auto view = account->second();
        return save(*view, name, folder);
    }
    auto it = states().find(name);
    if (it == states().end()) {
        std::fprintf(stderr, "gallery: no state named %s (try --list)\n", name.c_str());
        return false;
    }
    ContentView view(ContentView::Actions{});
    // The second argument is true for this one state. Renaming the state in states() means
    // changing the string here as well.
    view.render(it->second(), name == "main-tracking-connected");
    return save(view, name, folder);
}

constexpr const char* kUsage =
    "usage: gallery <out-folder> [state ...]   render the states named (every state if none) to PNG files\n"
    "       gallery --list                     name the states\n"
    "       gallery --help                     show this\n"
    "The Flight Bar's states are rendered by flightbar_gallery.\n";

}  // namespace

int main(int argc, char** argv) {
    // These sets must match the ones render() searches and the full run below goes through; a new
    // set has to be added in all three places.
    const auto answered = answerGalleryCommandLine(argc, argv, "gallery", kUsage, [] {
        for (const auto& [name, make] : states()) std::printf("%s\n", name.c_str());
        for (const auto& [name, title] : menuStates()) std::printf("%s\n", name.c_str());
        std::printf("tray-icons\n");
        for (const auto& [name, cause] : quitStates()) std::printf("%s\n", name.c_str());
        for (const auto& [name, make] : reviewGalleryStates()) std::printf("%s\n", name.c_str());
        for (const auto& [name, make] : accountGalleryStates()) std::printf("%s\n", name.c_str());
    });
    // From here on argv[1] is taken as the output folder.
    if (answered) return *answered;
    // Qt picks its platform when the QApplication is constructed, so this must come first. A
    // platform already set in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The maps' base map arrives through the main queue.
    MainQueue::install(std::make_shared<QtMainQueue>());
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath() also succeeds when the folder exists already.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "gallery: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    if (argc == 2) {
        // render() stands before && so that it runs even after a failure: one bad picture changes
        // the exit code but does not stop the rest.
        for (const auto& [name, make] : states()) ok = render(name, folder) && ok;
        for (const auto& [name, title] : menuStates()) ok = render(name, folder) && ok;
        ok = renderIcons(folder) && ok;
        for (const auto& [name, cause] : quitStates()) ok = render(name, folder) && ok;
        for (const auto& [name, make] : reviewGalleryStates()) ok = render(name, folder) && ok;
        for (const auto& [name, make] : accountGalleryStates()) ok = render(name, folder) && ok;
    } else {
        for (int i = 2; i < argc; ++i) ok = render(argv[i], folder) && ok;
    }
    // Takes the Qt queue out while the QApplication still exists; app is destroyed only on return.
    MainQueue::install(nullptr);
    return ok ? 0 : 1;
}
