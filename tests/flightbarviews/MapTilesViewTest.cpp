#include "flightbar/MapTileSource.h"
#include "flightbar/views/FlightBarHost.h"
#include "flightbar/views/FlightBarView.h"
#include "flightbar/views/MapPane.h"
#include "flightbar/views/MapTileBackdrop.h"
#include "flightbar/views/MapTileLayer.h"
#include "platform/qt/QtMainQueue.h"
#include "sys/settings/UserDefaults.h"
#include "tests/support/Eventually.h"

#include "../accountio/FakeAccountService.h"
#include "../flight/TempDir.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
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

std::string bigEndian32(std::uint32_t value) {
    return {char(value >> 24), char(value >> 16 & 255), char(value >> 8 & 255), char(value & 255)};
}

std::string pngChunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return bigEndian32(static_cast<std::uint32_t>(data.size())) + body + bigEndian32(static_cast<std::uint32_t>(crc));
}

// An RGBA PNG, square, whose image data inflates to `inflated` bytes of zeros: its rows,
// then data that only inflates to be thrown away. Made of one deflated mebibyte that ends
// on a byte and refers to nothing before it, repeated.
std::string pngInflatingTo(int side, int depth, std::size_t inflated) {
    std::string zeros(1 << 20, '\0'), piece(1 << 20, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = static_cast<uInt>(piece.size());
    deflate(&z, Z_FULL_FLUSH);
    piece.resize(piece.size() - z.avail_out);
    deflateEnd(&z);
    std::string data = "\x78\xDA";
    for (std::size_t i = 0; i < inflated >> 20; ++i) data += piece;
    // The last, empty block, then the Adler-32 of zeros only: 1, and the count of bytes.
    data +=
        std::string("\x03\x00", 2) + bigEndian32(static_cast<std::uint32_t>((inflated >> 20 << 20) % 65521) << 16 | 1);
    const std::string header = bigEndian32(side) + bigEndian32(side) + char(depth) + std::string("\x06\0\0\0", 4);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data) +
           pngChunk("IEND", "");
}

// A progressive JPEG of 512² whose last scan is repeated until the file holds 1 MB: every
// repeat is decoded over the whole image again.
std::string jpegRepeatingItsLastScan() {
    QImage image(512, 512, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    const std::string file = bytes.toStdString();
    const auto lastScan = file.rfind("\xFF\xDA"), end = file.rfind("\xFF\xD9");
    const std::string scan = file.substr(lastScan, end - lastScan);
    std::string out = file.substr(0, end);
    while (out.size() + scan.size() < (1u << 20)) out += scan;
    return out + "\xFF\xD9";
}

// Tiles that decode, but only after seconds.
struct CostlyTile {
    const char* what;
    std::string bytes;
};
std::vector<CostlyTile> costlyTiles() {
    return {{"progressive JPEG repeating its last scan", jpegRepeatingItsLastScan()},
            {"PNG of 256² whose 1 MB of data inflates to 1 GB", pngInflatingTo(256, 8, std::size_t{1} << 30)},
            // No larger than a 512² tile of 16 bits a channel may be: only its decoding tells.
            {"PNG of 512² whose 2 MB of data inflates to 2 GB", pngInflatingTo(512, 16, std::size_t{2} << 30)}};
}

// Answers every tile at once with the same image.
struct EveryTile : account::AccountTransport {
    explicit EveryTile(std::string tile = pngTile()) : tile(std::move(tile)) {}
    std::string tile;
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

// The tiles are composed once and reused while the aircraft moves on by steps of a fix;
// a tile that arrives, or a view beyond the composed image, composes them again.
TEST_F(MapTilesViewTest, TilesAreComposedOnceWhileTheMapGlides) {
    MapTileLayer layer(std::make_unique<MapTileLoader>(*MapTileSource::make("https://tiles.test/{z}/{x}/{y}.png", ""),
                                                       std::make_shared<EveryTile>(), nullptr, &MapTileLayer::decode),
                       [] {});
    MapTileBackdrop backdrop;
    QImage canvas(616, 282, QImage::Format_ARGB32_Premultiplied);
    const auto frame = [&](double north, double heading) {
        QPainter p(&canvas);
        backdrop.paint(p, layer, MapCamera{37.6 + north / 111'200, -122.3, 4000, heading}, 616, 282, 1);
    };
    frame(0, 298);
    awaitQueue(layer);
    QApplication::processEvents();
    backdrop.invalidate();  // as the layer's arrivals do
    frame(0, 298);
    const int composed = backdrop.compositions();
    EXPECT_GT(layer.drawnTiles(), 0);
    for (int step = 1; step <= 20; ++step) frame(step * 20.0, 298 + step * 0.5);  // 20 m and half a degree a fix
    EXPECT_EQ(backdrop.compositions(), composed);
    frame(20'000, 298);
    EXPECT_EQ(backdrop.compositions(), composed + 1);
    backdrop.invalidate();
    frame(20'000, 298);
    EXPECT_EQ(backdrop.compositions(), composed + 2);
}

// The two tiles that cost seconds to decode, each from the server for every tile of the
// view: the map goes on drawing while every answer is refused at once, and none is
// drawn or kept.
TEST_F(MapTilesViewTest, TilesThatTakeSecondsToDecodeAreNeitherDrawnNorKept) {
    nameTheServer();
    auto tiles = costlyTiles();
    tiles.pop_back();  // the third is refused only by decoding it: below
    for (const auto& c : tiles) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 64; ++i) server.enqueue(TileServer::http(200, c.bytes, "Content-Type: image/png\r\n"));
        std::unique_ptr<FlightBarHost> host;
        MapPane* map = showTheMap(host);
        ASSERT_NE(map->tiles(), nullptr);
        awaitAnswers(map);
        const auto& counts = map->tiles()->loader().counts();
        EXPECT_EQ(counts.queued.load(), 0);
        EXPECT_GT(counts.refused.load(), 0);
        EXPECT_EQ(counts.fetched.load(), 0);
        EXPECT_EQ(map->tiles()->drawnTiles(), 0);
        EXPECT_EQ(cachedTiles(), 0u);
    }
}

// Quitting while such a tile has just arrived: the map's tiles go at once, not after
// the decode; and only an honest tile of the same size decodes.
TEST_F(MapTilesViewTest, QuitIsNotHeldByATileThatTakesSecondsToDecode) {
    const auto source = *MapTileSource::make("https://tiles.test/{z}/{x}/{y}.png", "");
    for (const auto& c : costlyTiles()) {
        SCOPED_TRACE(c.what);
        auto transport = std::make_shared<EveryTile>(c.bytes);
        auto layer = std::make_unique<MapTileLayer>(
            std::make_unique<MapTileLoader>(source, transport, nullptr, &MapTileLayer::decode), [] {});
        QImage canvas(400, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&canvas);
        layer->paint(p, MapProjection(MapCamera{37.6, -122.3, 4000, 0}, 400, 300), 400, 300);
        p.end();
        test::eventually([&] { return transport->asked.load() > 0; }, [] { QTest::qWait(5); });
        ASSERT_GT(transport->asked.load(), 0);
        auto gone = std::async(std::launch::async, [&layer] { layer.reset(); });
        // A decode left to run would hold the layer for many seconds (the scans alone take
        // about fifteen); giving up at once leaves a loaded machine room to spare.
        EXPECT_EQ(gone.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    }

    const std::atomic<bool> going{false};
    const auto decoded = [&](const std::string& bytes) {
        const auto header = MapTileHeader::accepted(bytes);
        return header && MapTileLayer::decode(bytes, *header, going);
    };
    EXPECT_FALSE(decoded(costlyTiles().back().bytes));
    // As large as it, of noise that no deflate can shrink.
    QImage noise(512, 512, QImage::Format_RGBA64);
    for (int y = 0; y < noise.height(); ++y) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.bytesPerLine() / 4);
    }
    const std::string honest = png(noise);
    EXPECT_GT(honest.size(), 2'000'000u);
    EXPECT_TRUE(decoded(honest));
}

}  // namespace
