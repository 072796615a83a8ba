#include "flightbar/MapTileSource.h"
#include "flightbar/views/FlightBarHost.h"
#include "flightbar/views/FlightBarView.h"
#include "flightbar/views/MapPane.h"
#include "flightbar/views/MapTileLayer.h"
#include "platform/qt/QtMainQueue.h"
#include "sys/settings/UserDefaults.h"
#include "tests/support/Eventually.h"

#include "../accountio/FakeAccountService.h"
#include "../flight/TempDir.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

using namespace jovra;
using TileServer = jovra::testing::FakeAccountService;

struct NoSources : FlightBarSources {
    FlightFeed::Snapshot flight;
    FlightFeed::Snapshot flightSnapshot() override { return flight; }
    std::optional<BlackBoxStatus> reviewStatus() override { return std::nullopt; }
};

std::string png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string pngTile() {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(200, 40, 40));
    return png(tile);
}

// Answers every tile at once with the same image.
struct EveryTile : account::AccountTransport {
    std::string tile = pngTile();
    std::atomic<int> asked{0};
    std::variant<account::HttpReply, account::TransportError> perform(const account::HttpRequest&) override {
        ++asked;
        return account::HttpReply{200, tile};
    }
};

// A tile server of the test's own on 127.0.0.1 named in the settings, with the cache and
// settings folders of the test's own.
class MapTilesViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_flightbarviews";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) new QApplication(argc, argv);
        MainQueue::install(std::make_shared<QtMainQueue>());
        ::setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
        sources.flight.position = FlightFeed::Position{37.6052, -122.3378, 298.0};
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_CACHE_HOME");
        MainQueue::install(nullptr);
    }

    void nameTheServer() {
        UserDefaults settings(*UserDefaults::standardFile());
        settings.set(MapTileSource::kTemplateKey, server.baseURL() + "/tiles/{z}/{x}/{y}.png");
        settings.set(MapTileSource::kAttributionKey, "Tiles from the test's own server");
    }

    // Starts the application's bar on its map.
    MapPane* showTheMap(std::unique_ptr<FlightBarHost>& host) {
        host = std::make_unique<FlightBarHost>(nullptr, sources, tracking);
        host->show();
        host->model().setPane(FlightBarModel::Pane::map);
        host->controller().setExpanded(true);
        host->refresh();
        return host->view().mapPane();
    }

    // Starts the application's bar on its map and waits until it has drawn tiles.
    const MapTileLayer* flyWithTheMap(std::unique_ptr<FlightBarHost>& host) {
        MapPane* map = showTheMap(host);
        if (!map->tiles()) return nullptr;
        test::eventually([&] { return map->tiles()->drawnTiles() > 0; }, [&] { repaintAWhile(map); });
        return map->tiles();
    }

    // Repaints until every tile the map asked for has been answered.
    static void awaitAnswers(MapPane* map) {
        const auto& counts = map->tiles()->loader().counts();
        test::eventually(
            [&] { return counts.queued.load() == 0 && counts.fetched + counts.failed + counts.fromCache > 0; },
            [&] { repaintAWhile(map); });
    }

    static void repaintAWhile(MapPane* map) {
        map->repaint();
        QTest::qWait(10);
    }

    // Runs the event loop until no tile is waiting for its answer.
    static void awaitQueue(const MapTileLayer& tiles) {
        test::eventually([&] { return tiles.loader().counts().queued.load() == 0; }, [] { QTest::qWait(10); });
    }

    std::size_t cachedTiles() const {
        std::size_t files = 0;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(home.path() / "cache" / "JOVRA Desktop", error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            files += it->is_regular_file();
        return files;
    }

    TempDir home;
    TileServer server;
    NoSources sources;
    FlightBarHost::Tracking tracking;
};

TEST_F(MapTilesViewTest, WithoutTheSettingNothingIsFetched) {
    std::unique_ptr<FlightBarHost> host;
    EXPECT_EQ(flyWithTheMap(host), nullptr);
    QTest::qWait(100);
    EXPECT_TRUE(server.received().empty());
}

TEST_F(MapTilesViewTest, TheMapDrawsTheServersTilesAndTheNextStartReusesTheCache) {
    const std::string tile = pngTile();
    for (int i = 0; i < 64; ++i) server.enqueue(TileServer::http(200, tile, "Content-Type: image/png\r\n"));
    nameTheServer();
    {
        std::unique_ptr<FlightBarHost> host;
        const MapTileLayer* tiles = flyWithTheMap(host);
        ASSERT_NE(tiles, nullptr);
        EXPECT_GT(tiles->drawnTiles(), 0);
        EXPECT_EQ(tiles->attribution(), "Tiles from the test's own server");
        EXPECT_GT(tiles->loader().counts().fetched.load(), 0);
        ASSERT_FALSE(server.received().empty());
        EXPECT_EQ(server.received().front().target.rfind("/tiles/13/", 0), 0u) << server.received().front().target;
        // The rest of the view's tiles, however busy the machine.
        awaitQueue(*tiles);
    }
    const std::size_t asked = server.received().size();

    std::unique_ptr<FlightBarHost> next;
    const MapTileLayer* tiles = flyWithTheMap(next);
    ASSERT_NE(tiles, nullptr);
    EXPECT_GT(tiles->drawnTiles(), 0);
    EXPECT_GT(tiles->loader().counts().fromCache.load(), 0);
    EXPECT_EQ(tiles->loader().counts().fetched.load(), 0);
    EXPECT_EQ(server.received().size(), asked);
}

// Answers that are no tile: a maintenance page with a 200, and a small PNG of a huge
// image (5600 × 5600, about 120 MB once decoded). None is drawn, none is kept, and the
// next start asks for them again.
TEST_F(MapTilesViewTest, AnAnswerThatIsNoTileIsNeitherDrawnNorKept) {
    QImage huge(5600, 5600, QImage::Format_Mono);
    huge.fill(0);
    const std::string page = "<!DOCTYPE html><html><body>Down for maintenance</body></html>";
    nameTheServer();
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        const std::size_t before = server.received().size();
        for (int i = 0; i < 64; ++i)
            server.enqueue(i % 2 ? TileServer::http(200, png(huge), "Content-Type: image/png\r\n")
                                 : TileServer::http(200, page, "Content-Type: text/html\r\n"));
        std::unique_ptr<FlightBarHost> host;
        MapPane* map = showTheMap(host);
        ASSERT_NE(map->tiles(), nullptr);
        awaitAnswers(map);
        EXPECT_GT(server.received().size(), before);
        EXPECT_EQ(map->tiles()->drawnTiles(), 0);
        EXPECT_EQ(map->tiles()->loader().counts().fetched.load(), 0);
        EXPECT_EQ(cachedTiles(), 0u);
    }
}

// The map stands nowhere until the first position: it asks the server for nothing,
// and then only for tiles round the aircraft (never for 0° N 0° E on its way there).
TEST_F(MapTilesViewTest, NothingIsFetchedBeforeTheFirstPosition) {
    const std::string tile = pngTile();
    for (int i = 0; i < 128; ++i) server.enqueue(TileServer::http(200, tile, "Content-Type: image/png\r\n"));
    nameTheServer();
    const auto position = sources.flight.position;
    sources.flight.position.reset();
    std::unique_ptr<FlightBarHost> host;
    MapPane* map = showTheMap(host);
    ASSERT_NE(map->tiles(), nullptr);
    for (int i = 0; i < 20; ++i) {
        host->refresh();
        map->repaint();
        QTest::qWait(10);
    }
    EXPECT_TRUE(server.received().empty());

    sources.flight.position = position;
    test::eventually([&] { return map->tiles()->drawnTiles() > 0; },
                     [&] {
                         host->refresh();
                         repaintAWhile(map);
                     });
    awaitAnswers(map);
    ASSERT_FALSE(server.received().empty());
    for (const auto& request : server.received()) {
        int z = 0, x = 0, y = 0;
        char slash = 0;
        std::istringstream path(request.target.substr(std::string("/tiles/").size()));
        ASSERT_TRUE(path >> z >> slash >> x >> slash >> y) << request.target;
        const double n = std::ldexp(1.0, z);
        const double lon = (x + 0.5) / n * 360 - 180;
        const double lat = MapProjection::latitudeAtMercatorY((y + 0.5) / n);
        EXPECT_LT(std::hypot(lat - position->latitude, lon - position->longitude), 0.5) << request.target;
    }
}

TEST_F(MapTilesViewTest, TilesDroppedFromMemoryAreLoadedAgainWhenTheMapComesBack) {
    auto transport = std::make_shared<EveryTile>();
    MapTileLayer layer(std::make_unique<MapTileLoader>(*MapTileSource::make("https://tiles.test/{z}/{x}/{y}.png", ""),
                                                       transport, nullptr, &MapTileLayer::decode),
                       [] {});
    QImage canvas(400, 300, QImage::Format_ARGB32_Premultiplied);
    // Paints, lets every tile asked for come in, and paints again.
    const auto drawnAt = [&](double longitude) {
        const MapProjection view(MapCamera{37.6, longitude, 4000, 0}, 400, 300);
        for (int pass = 0; pass < 2; ++pass) {
            QPainter p(&canvas);
            layer.paint(p, view, 400, 300);
            p.end();
            awaitQueue(layer);
            QApplication::processEvents();
        }
        return layer.drawnTiles();
    };
    const int home = drawnAt(-122.3);
    ASSERT_GT(home, 0);
    // Far more tiles than the layer keeps in memory, so the first ones go.
    for (int step = 1; step <= 40; ++step) drawnAt(-122.3 + 0.25 * step);
    const int asked = transport->asked.load();
    EXPECT_EQ(drawnAt(-122.3), home);
    EXPECT_GT(transport->asked.load(), asked);
}

}  // namespace
