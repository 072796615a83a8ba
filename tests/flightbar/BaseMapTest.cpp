#include "flightbar/BaseMap.h"
#include "flightbar/MapProjection.h"
#include "sys/dispatch/MainQueue.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using namespace jovra;
using Resolution = BaseMapSource::Resolution;

// One 10° bin at 40–50° N, 0–10° E: land south of a coast running west to east at 45° N,
// with a lake in the land; only the low resolution is installed.
struct FakeSource : BaseMapSource {
    std::atomic<int> reads{0};
    bool installed = true;
    std::optional<Grid> grid(Resolution r) override {
        if (r != Resolution::low || !installed) return std::nullopt;
        return Grid{10, 36, 18};
    }
    std::optional<Bin> bin(Resolution r, int index) override {
        ++reads;
        Bin b;
        b.size = 10;
        b.west = (index % 36) * 10.0;
        b.south = 90 - (index / 36 + 1) * 10.0;
        if (b.south != 40 || b.west != 0) return b;  // open sea
        b.cornerLevels = {1, 1, 0, 0};               // SW, SE land; NE, NW sea
        b.shores.push_back({1, 3, 1, {{45, 0}, {46, 5}, {45, 10}}});
        b.shores.push_back({2, 4, 4, {{42, 2}, {42, 3}, {43, 3}, {42, 2}}});
        return b;
    }
};

TEST(BaseMapTest, ClosesACoastAlongTheBinsLandEdgeAndKeepsTheLake) {
    FakeSource source;
    const BaseMap::Cell cell = BaseMap::assemble(*source.bin(Resolution::low, 4 * 36));
    ASSERT_EQ(cell.areas[0].size(), 1u);
    const auto& land = cell.areas[0][0];
    const auto has = [&](double lat, double lon) {
        const PointF p{MapProjection::mercatorX(lon), MapProjection::mercatorY(lat)};
        return std::find(land.begin(), land.end(), p) != land.end();
    };
    // The coast, then the east edge down to SE, along the south edge to SW, back up the west edge.
    EXPECT_EQ(land.size(), 5u);
    EXPECT_TRUE(has(40, 10) && has(40, 0) && has(46, 5));
    EXPECT_FALSE(has(50, 0) || has(50, 10));  // the sea's corners stay out
    EXPECT_EQ(cell.areas[1].size(), 1u);      // the lake
    EXPECT_EQ(cell.dropped, 0);
}

// The map's own thread and the main queue, run until what was asked for has arrived.
class BaseMapQueueTest : public ::testing::Test {
protected:
    void SetUp() override { MainQueue::install(main); }
    void TearDown() override { MainQueue::install(nullptr); }
    void settle(BaseMap& map) {
        map.drain();
        main->runPending();
    }
    // Asks, lets the answers arrive, and asks again: what a repainted frame gets.
    std::vector<std::shared_ptr<const BaseMap::Cell>> cells(BaseMap& map, double s, double w, double n, double e,
                                                            double metresPerPoint) {
        for (int round = 0; round < 2; ++round) {
            map.cells(s, w, n, e, metresPerPoint);
            settle(map);
        }
        return map.cells(s, w, n, e, metresPerPoint);
    }
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
};

TEST_F(BaseMapQueueTest, FallsBackToAnInstalledResolutionAndDecodesEachBinOnce) {
    auto source = std::make_shared<FakeSource>();
    BaseMap map(source, 8);
    EXPECT_EQ(BaseMap::resolutionFor(15), Resolution::high);
    EXPECT_EQ(BaseMap::resolutionFor(20000), Resolution::crude);
    const auto first = cells(map, 44, 2, 46, 4, 15);  // asks for high, gets low
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->areas[0].size(), 1u);
    const auto again = map.cells(44, 2, 46, 4, 15);
    EXPECT_EQ(again[0], first[0]);
    EXPECT_EQ(source->reads, 1);
    EXPECT_FALSE(map.notice());
    // Across the antimeridian: the bins on both sides.
    EXPECT_EQ(cells(map, 44, 175, 46, -175, 100).size(), 2u);
    // Over the cache's bound the oldest bin is read again; a view wider than the cache
    // asks for no more than it keeps.
    EXPECT_LE(cells(map, -80, -180, 80, 179, 100).size(), 8u);
    cells(map, 44, 2, 46, 4, 15);
    EXPECT_GT(source->reads, 3);
}

// A source that does not answer until it is let go, as a file on a hung disk or a FIFO.
struct StuckSource : FakeSource {
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    std::atomic<bool> answered{false};
    std::optional<Bin> bin(Resolution r, int index) override {
        std::unique_lock lock(mutex);
        // Bounded, so that a map reading on the caller's thread fails the test instead of hanging it.
        wake.wait_for(lock, test::kPatience, [&] { return released; });
        answered = true;
        return FakeSource::bin(r, index);
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        wake.notify_all();
    }
};

TEST_F(BaseMapQueueTest, ASlowSourceNeverHoldsUpAFrameAndItsBinsArriveLater) {
    auto source = std::make_shared<StuckSource>();
    BaseMap map(source, 8);
    int arrivals = 0;
    map.arrived().subscribe([&](BaseMap::Arrival a) { arrivals += a == BaseMap::Arrival::bin; });
    map.cells(44, 2, 46, 4, 1000);
    settle(map);  // the installed resolutions
    EXPECT_TRUE(map.cells(44, 2, 46, 4, 1000).empty());
    EXPECT_FALSE(source->answered);
    EXPECT_EQ(arrivals, 0);
    source->release();
    settle(map);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(map.cells(44, 2, 46, 4, 1000).size(), 1u);
}

TEST_F(BaseMapQueueTest, WithoutAnyResolutionTheMapSaysTheDataIsNotInstalled) {
    auto source = std::make_shared<FakeSource>();
    source->installed = false;
    BaseMap map(source);
    EXPECT_TRUE(map.cells(44, 2, 46, 4, 1000).empty());
    EXPECT_FALSE(map.notice());  // not known yet
    settle(map);
    EXPECT_EQ(map.notice(), "coastline data not installed (package gmt-gshhg-low)");
}

}  // namespace
