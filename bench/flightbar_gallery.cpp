// Renders the Flight Bar's views in named states to PNG files, offscreen, from
// canned flight pictures, so every state can be looked at without a simulator.
//
//   QT_QPA_PLATFORM=offscreen build/bench/flightbar_gallery <out-folder> [state ...]
//
// With no state named, every state is rendered. `flightbar_gallery --list` names them.

#include "bench/SanFranciscoApproach.h"
#include "flightbar/FlightBarController.h"
#include "bench/BaseMapReady.h"
#include "bench/GalleryCommandLine.h"
#include "bench/CachedTile.h"
#include "flightbar/MapTileCache.h"
#include "flightbar/views/BaseMapPainter.h"
#include "flightbar/views/FlightBarView.h"
#include "flightbar/views/MapPane.h"
#include "flightbar/views/RunwaysPane.h"

#include "platform/qt/QtMainQueue.h"
#include "sys/settings/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>
#include <QWheelEvent>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

using namespace jovra;
using Pane = FlightBarModel::Pane;

constexpr double kNow = 1000;

FlightFeed::Snapshot flying() {
    FlightFeed::Snapshot s;
    FlightTelemetry t;
    t.pitchDeg = 4.5f;
    t.bankDeg = 12;
    t.iasKt = 142.3f;
    t.altFt = 3480;
    t.vsFpm = -720;
    t.hdgMagDeg = 268;
    t.tasKt = 150;
    t.gsKt = 138;
    t.latDeg = 51.4775f;
    t.lonDeg = -0.4100f;
    s.telemetry = t;
    s.telemetryAt = kNow - 0.2;
    s.statusAt = kNow - 0.1;
    s.position = FlightFeed::Position{51.4775, -0.41, 268.0};
    for (int i = 40; i >= 0; --i) s.route.append(51.4775 + i * 0.0004, -0.41 + i * 0.003, 268.0);
    AirportReport report;
    report.indexReady = true;
    report.scanFinished = true;
    report.originLatitude = 51.4775;
    report.originLongitude = -0.41;
    report.airports = {
        {"EGLL", 51.4706, -0.4619}, {"EGWU", 51.5530, -0.4182}, {"EGLW", 51.4700, -0.1790}, {"EGKK", 51.1481, -0.1903}};
    report.runways = {{0, "09L", "27R", 50, 51.4775, -0.4850, 51.4777, -0.4333},
                      {0, "09R", "27L", 50, 51.4647, -0.4822, 51.4650, -0.4340},
                      {1, "07", "25", 46, 51.5510, -0.4320, 51.5560, -0.4040}};
    s.airports = report;
    AirportReport detail;
    detail.detail = true;
    detail.fieldElevationFt = 83;
    s.airportDetail["EGLL"] = detail;
    s.weather = WeatherReport{WeatherConditions{250, 14, 1012.6, 10, 11.4},
                              MetarReport{"EGLL", "EGLL 171150Z AUTO 25014KT 9999 SCT038 11/06 Q1013 NOSIG"}};
    return s;
}

// On final for San Francisco's 28R.
FlightFeed::Snapshot coastal() {
    FlightFeed::Snapshot s = flying();
    s.position = FlightFeed::Position{sfo::kLatitude, sfo::kLongitude, sfo::kTrack};
    s.telemetry->latDeg = static_cast<float>(sfo::kLatitude);
    s.telemetry->lonDeg = static_cast<float>(sfo::kLongitude);
    s.route = sfo::trail();
    s.airports = sfo::airports();
    s.airportDetail.clear();
    s.weather = WeatherReport{WeatherConditions{290, 12, 1015.2, 10, 14.0}, std::nullopt};
    return s;
}

AppState tracking() {
    AppState a;
    a.isRunning = a.isCentered = true;
    a.face = FaceState::tracking;
    a.link = LinkState::connected;
    return a;
}

struct State {
    AppState app;
    FlightFeed::Snapshot flight;
    BlackBoxStatus blackBox;
    bool expanded = false;
    Pane pane = Pane::flight;
    bool exploring = false;
    bool metar = false;
    std::optional<double> distance = std::nullopt;  // the user's zoom
    bool scrollRunways = false;                     // the runway table wheeled to its end
    bool tiles = false;                             // a tile source named in the settings
};

// Tiles of a made-up source, put in its cache before the map starts so the state needs
// no network: the base map under a light street-map tint with a street grid.
void cacheSampleTiles(const MapTileSource& source, double lat, double lon) {
    MapTileCache cache(*MapTileCache::standardRoot(), source);
    BaseMapPainter base(BaseMapPainter::installed());
    const auto view = [](int n, int x, int y) {
        const double tileLat = MapProjection::latitudeAtMercatorY((y + 0.5) / n);
        const double tileLon = (x + 0.5) / n * 360.0 - 180.0;
        return MapProjection::northUp(tileLat, tileLon, 256.0 * n, 256, 256);
    };
    // Every tile's bins, asked for and arrived before the first tile is drawn.
    awaitBaseMap([&] {
        QImage scratch(256, 256, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&scratch);
        for (int z = 12; z <= 14; ++z) {
            const int n = 1 << z;
            const int cx = static_cast<int>(MapProjection::mercatorX(lon) * n);
            const int cy = static_cast<int>(MapProjection::mercatorY(lat) * n);
            for (int x = cx - 4; x <= cx + 4; ++x)
                for (int y = cy - 4; y <= cy + 4; ++y) base.paint(p, view(n, x, y), 256, 256);
        }
    });
    for (int z = 12; z <= 14; ++z) {
        const int n = 1 << z;
        const int cx = static_cast<int>(MapProjection::mercatorX(lon) * n);
        const int cy = static_cast<int>(MapProjection::mercatorY(lat) * n);
        for (int x = cx - 4; x <= cx + 4; ++x) {
            for (int y = cy - 4; y <= cy + 4; ++y) {
                QImage tile(256, 256, QImage::Format_ARGB32_Premultiplied);
                QPainter p(&tile);
                base.paint(p, view(n, x, y), 256, 256);
                p.fillRect(tile.rect(), QColor(120, 110, 90, 70));
                p.setPen(QPen(QColor(170, 160, 130, 120), 1.5));
                for (int k = 0; k < 256; k += 37) {
                    p.drawLine(k, 0, k + 40, 256);
                    p.drawLine(0, k, 256, k - 25);
                }
                p.end();
                cacheAsPng(cache, {z, x, y}, tile);
            }
        }
    }
}

const std::map<std::string, std::function<State()>>& states() {
    static const std::map<std::string, std::function<State()>> all{
        {"bar-off", [] { return State{}; }},
        {"bar-searching",
         [] {
             State s;
             s.app.isRunning = true;
             s.flight.statusAt = kNow - 0.5;
             return s;
         }},
        {"bar-no-camera",
         [] {
             State s;
             s.app.isRunning = true;
             s.app.camera = CameraStatus::of(CameraStatus::Kind::noCamera);
             s.flight.statusAt = kNow - 0.5;
             return s;
         }},
        {"bar-camera-stopped",
         [] {
             State s{tracking(), flying(), {}};
             s.app.camera = CameraStatus::failed("The camera stopped.");
             s.app.face = FaceState::lost;
             return s;
         }},
        {"bar-camera-stopped-recorded",
         [] {
             State s{tracking(), flying(), {}};
             s.app.camera = CameraStatus::failed("The camera stopped.");
             s.blackBox = {BlackBoxStatus::Kind::recorded, 0};
             return s;
         }},
        {"bar-camera-disconnected",
         [] {
             State s;
             s.app.isRunning = true;
             s.app.camera = CameraStatus::of(CameraStatus::Kind::disconnected);
             s.flight.statusAt = kNow - 0.5;
             return s;
         }},
        {"bar-tracking-recorded",
         [] {
             State s{tracking(), flying(), {}};
             s.blackBox = {BlackBoxStatus::Kind::recorded, 0};
             return s;
         }},
        {"bar-paused-finalising",
         [] {
             State s{tracking(), flying(), {}};
             s.app.isPaused = true;
             s.blackBox = {BlackBoxStatus::Kind::finalising, 65};
             return s;
         }},
        {"flight-live",
         [] {
             return State{tracking(), flying(), {}, true, Pane::flight};
         }},
        {"flight-stale",
         [] {
             State s{tracking(), flying(), {}, true, Pane::flight};
             s.flight.telemetryAt = kNow - 3;
             return s;
         }},
        {"flight-no-telemetry",
         [] {
             return State{tracking(), {}, {}, true, Pane::flight};
         }},
        {"map-following",
         [] {
             return State{tracking(), flying(), {}, true, Pane::map};
         }},
        {"map-metar",
         [] {
             State s{tracking(), flying(), {}, true, Pane::map};
             s.metar = true;
             return s;
         }},
        {"map-coast",
         [] {
             State s{tracking(), coastal(), {}, true, Pane::map};
             s.distance = 40000;
             return s;
         }},
        {"map-coast-near",
         [] {
             State s{tracking(), coastal(), {}, true, Pane::map};
             s.distance = 9000;
             return s;
         }},
        {"map-coast-tiles",
         [] {
             State s{tracking(), coastal(), {}, true, Pane::map};
             s.distance = 9000;
             s.tiles = true;
             return s;
         }},
        {"map-no-position",
         [] {
             return State{tracking(), {}, {}, true, Pane::map};
         }},
        {"runways-list",
         [] {
             return State{tracking(), flying(), {}, true, Pane::runways};
         }},
        {"runways-large-scrolled",
         [] {
             State s{tracking(), coastal(), {}, true, Pane::runways};
             auto& report = *s.flight.airports;
             report.runways.push_back({0, "13L", "31R", 61, 37.6040, -122.3620, 37.6110, -122.3700});
             report.runways.push_back({0, "13R", "31L", 61, 37.6020, -122.3640, 37.6090, -122.3720});
             report.runways.push_back({0, "03", "21", 45, 37.6010, -122.3800, 37.6080, -122.3760});
             s.scrollRunways = true;
             return s;
         }},
        {"runways-loading",
         [] {
             State s{tracking(), flying(), {}, true, Pane::runways};
             s.flight.airports->indexReady = false;
             s.flight.airports->scanFinished = false;
             return s;
         }},
        {"review-placeholder",
         [] {
             return State{tracking(), flying(), {}, true, Pane::review};
         }},
    };
    return all;
}

struct CannedSources : FlightBarSources {
    State state;
    FlightFeed::Snapshot flightSnapshot() override { return state.flight; }
    std::optional<BlackBoxStatus> reviewStatus() override { return state.blackBox; }
};

struct FixedTimers : FlightBarTimers {
    double uptime() override { return kNow; }
    void startRepeating(double, std::function<void()>) override {}
    void stopRepeating() override {}
    void after(double, std::function<void()>) override {}
};

bool render(const std::string& name, const QString& folder) {
    auto it = states().find(name);
    if (it == states().end()) {
        std::fprintf(stderr, "flightbar_gallery: no state named %s (try --list)\n", name.c_str());
        return false;
    }
    CannedSources sources;
    sources.state = it->second();
    // A tile source lives in settings and a cache folder of this state's own.
    QTemporaryDir home;
    if (sources.state.tiles) {
        qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toLocal8Bit());
        qputenv("XDG_CACHE_HOME", QDir(home.path()).filePath("cache").toLocal8Bit());
        const auto source =
            *MapTileSource::make("https://tiles.example.invalid/{z}/{x}/{y}.png", "Sample tiles \u00B7 gallery only");
        UserDefaults settings(*UserDefaults::standardFile());
        settings.set(MapTileSource::kTemplateKey, source.urlTemplate);
        settings.set(MapTileSource::kAttributionKey, source.attribution);
        cacheSampleTiles(source, sources.state.flight.position->latitude, sources.state.flight.position->longitude);
    }
    FixedTimers timers;
    auto bar = FlightBarController::make(nullptr, sources, timers);
    bar->model().setExpanded(sources.state.expanded);
    bar->model().setPane(sources.state.pane);
    bar->tick();
    FlightBarView view(bar->model(), {});
    view.resize(sources.state.expanded ? 640 : 560, sources.state.expanded ? 400 : 36);
    view.present(sources.state.app);
    view.show();
    QApplication::processEvents();
    if (sources.state.metar) {
        view.mapPane()->toggleMetar();
    }
    if (sources.state.distance) view.mapPane()->setDistance(*sources.state.distance);
    if (sources.state.scrollRunways) {
        RunwaysPane* runways = view.runwaysPane();
        const QPointF at = runways->rowsViewport().center();
        for (int notch = 0; notch < 20; ++notch) {
            QWheelEvent wheel(at, runways->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(runways, &wheel);
        }
    }
    QApplication::processEvents();
    awaitBaseMap([&] { view.mapPane()->repaint(); });
    if (const MapTileLayer* tiles = view.mapPane()->tiles()) {
        // Until every tile asked for has been answered (the cached ones come in, the rest
        // fail on the made-up host), and the map has drawn with them.
        for (int i = 0; i < 300 && tiles->loader().counts().queued.load() > 0; ++i) {
            QThread::msleep(50);
            QApplication::processEvents();
            view.mapPane()->repaint();
        }
        QApplication::processEvents();
        view.mapPane()->repaint();
    }
    if (sources.state.tiles) {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CACHE_HOME");
    }
    const QString file = QDir(folder).filePath(QString::fromStdString(name) + ".png");
    QPixmap canvas(view.size());
    canvas.fill(QColor(60, 70, 80));  // a desktop behind the translucent bar
    view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    if (!canvas.save(file)) {
        std::fprintf(stderr, "flightbar_gallery: could not write %s\n", file.toLocal8Bit().constData());
        return false;
    }
    std::printf("%s\n", file.toLocal8Bit().constData());
    return true;
}

constexpr const char* kUsage =
    "usage: flightbar_gallery <out-folder> [state ...]   render the Flight Bar's states named (every state if none)\n"
    "                                                    to PNG files\n"
    "       flightbar_gallery --list                     name the states\n"
    "       flightbar_gallery --help                     show this\n";

}  // namespace

int main(int argc, char** argv) {
    const auto answered = answerGalleryCommandLine(argc, argv, "flightbar_gallery", kUsage, [] {
        for (const auto& [name, make] : states()) std::printf("%s\n", name.c_str());
    });
    if (answered) return *answered;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainQueue::install(std::make_shared<QtMainQueue>());
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "flightbar_gallery: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    if (argc == 2) {
        for (const auto& [name, make] : states()) ok = render(name, folder) && ok;
    } else {
        for (int i = 2; i < argc; ++i) ok = render(argv[i], folder) && ok;
    }
    return ok ? 0 : 1;
}
