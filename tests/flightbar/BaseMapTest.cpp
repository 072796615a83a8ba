#include "flightbar/BaseMap.h"
#include "flightbar/MapProjection.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace jovra;
using Resolution = BaseMapSource::Resolution;

// One 10° bin at 40–50° N, 0–10° E: land south of a coast running west to east at 45° N,
// with a lake in the land; only the low resolution is installed.
struct FakeSource : BaseMapSource {
    int reads = 0;
    std::optional<Grid> grid(Resolution r) override {
        if (r != Resolution::low) return std::nullopt;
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

TEST(BaseMapTest, FallsBackToAnInstalledResolutionAndDecodesEachBinOnce) {
    auto source = std::make_shared<FakeSource>();
    BaseMap map(source, 8);
    EXPECT_EQ(BaseMap::resolutionFor(15), Resolution::high);
    EXPECT_EQ(BaseMap::resolutionFor(20000), Resolution::crude);
    const auto first = map.cells(44, 2, 46, 4, 15);  // asks for high, gets low
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->areas[0].size(), 1u);
    const auto again = map.cells(44, 2, 46, 4, 15);
    EXPECT_EQ(again[0], first[0]);
    EXPECT_EQ(source->reads, 1);
    // Across the antimeridian: the bins on both sides.
    EXPECT_EQ(map.cells(44, 175, 46, -175, 100).size(), 2u);
    // Over the cache's bound the oldest bin is read again.
    map.cells(-80, -180, 80, 179, 100);
    map.cells(44, 2, 46, 4, 15);
    EXPECT_GT(source->reads, 3);
}

}  // namespace
