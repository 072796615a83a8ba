// What each pane of the expanded Flight Bar costs the main thread while a flight goes
// on, driven as the application drives it: the bar's own 0.1 s refresh tick, a new fix
// and trail point three times a second with the map's 1/3 s glide between them, and
// telemetry at every tick. Each pane flies for the same wall time; the figure is the
// main thread's processor time as a share of one core, and the map's as a multiple of
// the FLIGHT pane's from the same run (figures on a shared machine drift, ratios less).
//   QT_QPA_PLATFORM=offscreen build/bench/bar_pane_cost [seconds per pane, default 10]
#include "bench/BaseMapReady.h"
#include "bench/CachedTile.h"
#include "bench/SanFranciscoApproach.h"
#include "flightbar/FeedSources.h"
#include "flightbar/MapTileCache.h"
#include "flightbar/MapTileSource.h"
#include "flightbar/views/FlightBarHost.h"
#include "platform/qt/QtMainQueue.h"
#include "sys/dispatch/MainQueue.h"
#include "sys/dispatch/Uptime.h"
#include "sys/settings/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace jovra;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// An aircraft on final for San Francisco at 140 kt, its track turning slowly.
struct Flight : FlightBarSources {
    FlightFeed::Snapshot snapshot;
    double seconds = 0;
    FlightFeed::Snapshot flightSnapshot() override { return snapshot; }
    std::optional<BlackBoxStatus> reviewStatus() override { return std::nullopt; }

    Flight() {
        snapshot.airports = sfo::airports();
        snapshot.route = sfo::trail();
        snapshot.weather = WeatherReport{WeatherConditions{290, 12, 1015, 10, 14}, std::nullopt};
    }
    // A new fix (three times a second).
    void fix() {
        const double track = sfo::kTrack + 10 * std::sin(seconds / 60);
        const double metres = 72 * seconds;  // 140 kt
        const double lat = sfo::kLatitude + metres * std::cos(track * M_PI / 180) / 111'320;
        const double lon =
            sfo::kLongitude + metres * std::sin(track * M_PI / 180) / (111'320 * std::cos(sfo::kLatitude * M_PI / 180));
        snapshot.position = FlightFeed::Position{lat, lon, track};
        snapshot.route.append(lat, lon, track);
    }
    // Telemetry and status (every tick).
    void tick() {
        const double now = uptime();
        FlightTelemetry t;
        t.pitchDeg = static_cast<float>(2 + std::sin(seconds));
        t.bankDeg = static_cast<float>(5 * std::sin(seconds / 3));
        t.iasKt = static_cast<float>(140 + std::sin(seconds / 2));
        t.altFt = static_cast<float>(1500 - 10 * seconds);
        t.vsFpm = -700;
        t.hdgMagDeg = 285;
        t.tasKt = t.gsKt = 142;
        snapshot.telemetry = t;
        snapshot.telemetryAt = snapshot.statusAt = now;
    }
};

// Solid tiles with a grid in the cache of a made-up source, round the approach.
void cacheTiles(const MapTileSource& source) {
    MapTileCache cache(*MapTileCache::standardRoot(), source);
    for (int z = 11; z <= 16; ++z) {
        const int n = 1 << z;
        const int cx = static_cast<int>(MapProjection::mercatorX(sfo::kLongitude) * n);
        const int cy = static_cast<int>(MapProjection::mercatorY(sfo::kLatitude) * n);
        for (int x = cx - 6; x <= cx + 6; ++x)
            for (int y = cy - 6; y <= cy + 6; ++y) {
                QImage tile(256, 256, QImage::Format_RGB32);
                tile.fill(QColor(40 + (x * 7 + y * 13) % 30, 50, 60));
                QPainter p(&tile);
                p.setPen(QColor(90, 100, 110));
                for (int i = 0; i < 256; i += 32) p.drawLine(i, 0, i, 255), p.drawLine(0, i, 255, i);
                p.end();
                cacheAsPng(cache, {z, x, y}, tile);
            }
    }
}

// The bar expanded on a pane for `seconds` of wall time: the main thread's share of a core.
double fly(FlightBarModel::Pane pane, double seconds) {
    Flight flight;
    flight.fix();
    flight.tick();
    FlightBarHost::Tracking tracking;
    FlightBarHost host(nullptr, flight, tracking);
    host.show();
    host.model().setPinned(true);  // the pointer is elsewhere: no collapse
    host.model().setPane(pane);
    host.controller().setExpanded(true);
    // The base map and tiles of the start, as a flight that has been going a while has them.
    awaitBaseMap([&] { host.refresh(); });
    for (int i = 0; i < 40; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }

    QTimer fixes, ticks;
    QObject::connect(&fixes, &QTimer::timeout, [&] {
        flight.seconds += 1.0 / 3;
        flight.fix();
    });
    QObject::connect(&ticks, &QTimer::timeout, [&] { flight.tick(); });
    fixes.start(333);
    ticks.start(100);
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadSeconds();
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (threadSeconds() - cpu) / (wall.elapsed() / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    QApplication app(argc, argv);
    MainQueue::install(std::make_shared<QtMainQueue>());
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    using Pane = FlightBarModel::Pane;

    const double flightPane = fly(Pane::flight, seconds);
    const double map = fly(Pane::map, seconds);
    // Tiles from the cache of a source no network reaches: every tile there is decoded once.
    const auto source = *MapTileSource::make("https://tiles.example.invalid/{z}/{x}/{y}.png", "Bench tiles");
    {
        UserDefaults settings(*UserDefaults::standardFile());
        settings.set(MapTileSource::kTemplateKey, source.urlTemplate);
        settings.set(MapTileSource::kAttributionKey, source.attribution);
    }
    cacheTiles(source);
    const double tiled = fly(Pane::map, seconds);
    const double flightAgain = fly(Pane::flight, seconds);
    const double reference = (flightPane + flightAgain) / 2;
    std::printf("FLIGHT            %5.1f %% of a core (%.1f %%, %.1f %%)\n", 100 * reference, 100 * flightPane,
                100 * flightAgain);
    std::printf("MAP               %5.1f %% of a core, %.2f x FLIGHT\n", 100 * map, map / reference);
    std::printf("MAP with tiles    %5.1f %% of a core, %.2f x FLIGHT\n", 100 * tiled, tiled / reference);
    MainQueue::install(nullptr);
    return 0;
}
