#include "flightbar/MapTileCache.h"
#include "flightbar/MapTileHeader.h"
#include "flightbar/MapTileSource.h"

#include "../flight/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace jovra;
using Key = MapTileSource::Key;

TEST(MapTileSourceTest, TakesOnlyHttpsOrLoopbackTemplatesWithAllThreePlaceholders) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://tiles.example/{z}/{x}/{y}.png", true},
        {"http://127.0.0.1:8080/{z}/{x}/{y}.png", true},
        {"http://localhost/{z}/{x}/{y}", true},
        {"http://[::1]:9/{z}/{x}/{y}", true},
        {"http://tiles.example/{z}/{x}/{y}.png", false},        // plain http off this machine
        {"http://127.0.0.1@tiles.example/{z}/{x}/{y}", false},  // a loopback name that is not the host
        {"http://127.0.0.1.tiles.example/{z}/{x}/{y}", false},
        {"https://tiles.example/{z}/{x}.png", false},
        {"file:///tmp/{z}/{x}/{y}", false},
        {"https://tiles.example/{z}/{x}/{y}.png\r\nHost: x", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MapTileSource::make(c.url, "").has_value(), c.ok) << c.url;
    const auto source = MapTileSource::make("https://t.example/{z}/{x}/{y}.png?z={z}", "© Someone");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->url({12, 654, 1583}), "https://t.example/12/654/1583.png?z=12");
    EXPECT_EQ(source->attribution, "© Someone");
}

TEST(MapTileSourceTest, ZoomMatchesTheScaleAndTilesCoverTheViewCentreFirst) {
    // 256-pixel tiles: level 0 has 156 km per pixel at the equator.
    EXPECT_EQ(MapTileSource::zoomFor(156543.03392804097, 0), 0);
    EXPECT_EQ(MapTileSource::zoomFor(156543.03392804097 / 1024, 0), 10);
    EXPECT_EQ(MapTileSource::zoomFor(156543.03392804097 / 1024 / 2, 60), 10);  // half as much ground at 60°
    EXPECT_EQ(MapTileSource::zoomFor(0.001, 0), MapTileSource::kMaxZoom);
    EXPECT_EQ(MapTileSource::zoomFor(std::nan(""), 0), 0);

    const auto keys = MapTileSource::covering(0.26, 0.26, 0.74, 0.49, 2);  // 2 × 1 tiles at level 2
    EXPECT_EQ(keys, (std::vector<Key>{{2, 1, 1}, {2, 2, 1}}));
    EXPECT_EQ(MapTileSource::covering(0.40, 0.40, 0.41, 0.41, 4).front(), (Key{4, 6, 6}));
    EXPECT_EQ(MapTileSource::covering(0, 0, 1, 1, 10).size(), MapTileSource::kMaxTiles);

    // Across the antimeridian the tiles lie beyond the last column and load as the first.
    const auto across = MapTileSource::covering(0.99, 0.5, 1.01, 0.51, 3);
    EXPECT_TRUE(std::find(across.begin(), across.end(), Key{3, 8, 4}) != across.end());
    EXPECT_EQ(MapTileSource::wrapped({3, 8, 4}), (Key{3, 0, 4}));
    EXPECT_EQ(MapTileSource::wrapped({3, -1, 4}), (Key{3, 7, 4}));
}

TEST(MapTileCacheTest, KeepsTilesUnderAFolderOfItsOwnWithinItsBound) {
    TempDir root;
    const auto source = *MapTileSource::make("https://t.example/../../{z}/{x}/{y}", "");
    MapTileCache cache(root.path(), source, 10000);
    EXPECT_FALSE(cache.read({1, 0, 0}));
    cache.write({1, 0, 0}, std::string(4000, 'a'));
    EXPECT_EQ(cache.read({1, 0, 0}), std::string(4000, 'a'));
    // The setting's text never reaches a path.
    EXPECT_EQ(cache.folder().parent_path(), root.path());
    EXPECT_EQ(cache.folder().filename().string().size(), 16u);

    // Another source has its own folder.
    MapTileCache other(root.path(), *MapTileSource::make("https://u.example/{z}/{x}/{y}", ""), 10000);
    EXPECT_FALSE(other.read({1, 0, 0}));

    // Over the bound, the least recently used go first.
    cache.write({1, 1, 0}, std::string(4000, 'b'));
    cache.write({1, 1, 1}, std::string(4000, 'c'));
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(cache.folder() / "1" / "1" / "0.tile", old);
    cache.trim();
    EXPECT_FALSE(cache.read({1, 1, 0}));
    EXPECT_TRUE(cache.read({1, 0, 0}));
    EXPECT_TRUE(cache.read({1, 1, 1}));
}

// The bound covers the whole cache: tiles of a template set before go first when the
// current one's tiles arrive, and their emptied folders with them.
TEST(MapTileCacheTest, TheBoundCoversOlderTemplatesFoldersToo) {
    TempDir root;
    MapTileCache before(root.path(), *MapTileSource::make("https://old.example/{z}/{x}/{y}", ""), 10000);
    before.write({1, 0, 0}, std::string(4000, 'a'));
    before.write({1, 0, 1}, std::string(4000, 'a'));
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    for (const char* y : {"0.tile", "1.tile"}) std::filesystem::last_write_time(before.folder() / "1" / "0" / y, old);

    MapTileCache now(root.path(), *MapTileSource::make("https://new.example/{z}/{x}/{y}", ""), 10000);
    now.write({1, 1, 0}, std::string(4000, 'b'));
    now.write({1, 1, 1}, std::string(4000, 'b'));
    now.trim();
    EXPECT_FALSE(before.read({1, 0, 0}));
    EXPECT_FALSE(before.read({1, 0, 1}));
    EXPECT_FALSE(std::filesystem::exists(before.folder()));
    EXPECT_TRUE(now.read({1, 1, 0}));
    EXPECT_TRUE(now.read({1, 1, 1}));
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// A PNG's signature and IHDR chunk with a size (RGBA, 8 bits a channel, unless told).
std::string pngHeader(int width, int height, int depth = 8, int colour = 6, int interlace = 0) {
    return bytes({0x89, 'P', 'N',         'G',          0x0D,  0x0A,   0x1A, 0x0A, 0,          0,
                  0,    13,  'I',         'H',          'D',   'R',    0,    0,    width >> 8, width & 255,
                  0,    0,   height >> 8, height & 255, depth, colour, 0,    0,    interlace});
}

// A JPEG's start, an APP0 segment, then a frame (baseline C0, progressive C2) with a size.
std::string jpegHeader(int frame, int width, int height) {
    return bytes(
        {0xFF, 0xD8, 0xFF, 0xE0, 0,     16, 'J', 'F', 'I',         'F',          0,          1,           1, 0, 0, 1, 0,
         1,    0,    0,    0xFF, frame, 0,  17,  8,   height >> 8, height & 255, width >> 8, width & 255, 3});
}

TEST(MapTileHeaderTest, TakesOnlyPngAndJpegTilesOfATilesSize) {
    using Format = MapTileHeader::Format;
    const struct {
        const char* what;
        std::string bytes;
        std::optional<Format> format;  // accepted as
    } cases[] = {
        {"PNG 256", pngHeader(256, 256), Format::png},
        {"PNG 512", pngHeader(512, 512), Format::png},
        {"PNG 5600", pngHeader(5600, 5600), std::nullopt},
        {"PNG 513 wide", pngHeader(513, 256), std::nullopt},
        {"PNG cut short", pngHeader(256, 256).substr(0, 20), std::nullopt},
        {"JPEG 256", jpegHeader(0xC0, 256, 256), Format::jpeg},
        {"progressive JPEG 512", jpegHeader(0xC2, 512, 512), Format::jpeg},
        {"JPEG 1024", jpegHeader(0xC0, 1024, 256), std::nullopt},
        {"JPEG without a frame", jpegHeader(0xC0, 256, 256).substr(0, 22), std::nullopt},
        {"HTML", "<!DOCTYPE html><html><body>Down for maintenance</body></html>", std::nullopt},
        {"GIF", "GIF89a\x01\x00\x01\x00", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto header = MapTileHeader::accepted(c.bytes);
        EXPECT_EQ(header ? std::optional<Format>(header->format) : std::nullopt, c.format) << c.what;
    }
    const auto big = MapTileHeader::read(jpegHeader(0xC0, 5600, 4000));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width, 5600);
    EXPECT_EQ(big->height, 4000);
}

// A progressive JPEG of 512² with a number of scans, each with a little entropy-coded data
// that holds a stuffed 0xFF, a restart marker and fill bytes, then the image's end.
std::string jpegWithScans(int scans) {
    std::string file = jpegHeader(0xC2, 512, 512) + bytes({1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
    const std::string scan = bytes(
        {0xFF, 0xDA, 0, 8, 1, 1, 0, 1, 63, 0x10, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56, 0xFF, 0xFF, 0xD4, 0x78});
    for (int i = 0; i < scans; ++i) file += scan;
    return file + bytes({0xFF, 0xD9});
}

// A tile costs more to decode than its size says: a progressive JPEG decodes the whole
// image again for every scan, and a PNG's image data may inflate far past its rows.
TEST(MapTileHeaderTest, RefusesTilesThatHoldMoreToDecodeThanTheirPixelsNeed) {
    const std::string rgba256 = pngHeader(256, 256);      // rows: 256 × (1 + 1024) bytes
    const std::string rgba512 = pngHeader(512, 512, 16);  // rows: 512 × (1 + 4096) bytes
    const struct {
        const char* what;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"JPEG of ten scans", jpegWithScans(10), true},
        {"JPEG of a hundred scans", jpegWithScans(MapTileHeader::kMaxScans), true},
        {"JPEG of a hundred and one scans", jpegWithScans(MapTileHeader::kMaxScans + 1), false},
        {"JPEG repeating its scans to 1 MB", jpegWithScans(50'000), false},
        {"JPEG cut short in its scans", jpegWithScans(500).substr(0, 3000), false},
        {"PNG 256 RGBA stored, not compressed", rgba256 + std::string(262'400 + 64, '\0'), true},
        {"PNG 256 RGBA with 1 MB of data", rgba256 + std::string(1 << 20, '\0'), false},
        {"PNG 512 RGBA of 16 bits, stored", rgba512 + std::string(2'097'664 + 256, '\0'), true},
        {"PNG 512 RGBA of 16 bits with 4 MB", rgba512 + std::string(4 << 20, '\0'), false},
        {"PNG 256 interlaced with its rows", pngHeader(256, 256, 8, 6, 1) + std::string(264'000, '\0'), true},
        {"PNG 256 of two colours with 80 KB", pngHeader(256, 256, 1, 3) + std::string(80 << 10, '\0'), false},
        {"PNG 256 of two colours with a palette", pngHeader(256, 256, 1, 3) + std::string(9000, '\0'), true},
        {"PNG of RGB at 4 bits", pngHeader(256, 256, 4, 2), false},
        {"PNG of an unknown colour type", pngHeader(256, 256, 8, 5), false},
    };
    for (const auto& c : cases) EXPECT_EQ(MapTileHeader::accepted(c.bytes).has_value(), c.accepted) << c.what;
    EXPECT_EQ(MapTileHeader::read(jpegWithScans(12))->scans, 12);
}

}  // namespace
