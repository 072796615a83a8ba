#include "flightbar/BaseMap.h"
#include "platform/mapdata/GshhgMapSource.h"

#include "../flight/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace jovra;
using Resolution = BaseMapSource::Resolution;

// San Francisco Bay from Debian's data: the 2° high-resolution bin at 36–38° N, 124–122° W.
TEST(GshhgMapSourceTest, ReadsTheInstalledBinsIntoLandWaterAndLines) {
    GshhgMapSource source;
    const auto grid = source.grid(Resolution::high);
    ASSERT_TRUE(grid) << "gmt-gshhg-high is not installed";
    EXPECT_EQ(grid->binDegrees, 2.0);
    EXPECT_EQ(grid->columns, 180);
    const int index = (90 - 38) / 2 * 180 + (360 - 124) / 2;
    const auto bin = source.bin(Resolution::high, index);
    ASSERT_TRUE(bin);
    EXPECT_EQ(bin->south, 36);
    EXPECT_EQ(bin->west, 236);
    EXPECT_FALSE(bin->shores.empty());
    EXPECT_FALSE(bin->rivers.empty());
    for (const auto& shore : bin->shores) {
        ASSERT_FALSE(shore.points.empty());
        for (const auto& p : shore.points) {
            EXPECT_TRUE(p.lat >= 36 && p.lat <= 38 && p.lon >= 236 && p.lon <= 238);
        }
    }
    const BaseMap::Cell cell = BaseMap::assemble(*bin);
    EXPECT_FALSE(cell.areas[0].empty());  // land
    EXPECT_EQ(cell.dropped, 0);
    EXPECT_FALSE(source.bin(Resolution::high, -1));
    EXPECT_FALSE(source.bin(Resolution::high, grid->columns * grid->rows));
}

TEST(GshhgMapSourceTest, MissingOrBrokenFilesLeaveTheResolutionUninstalled) {
    TempDir folder;
    GshhgMapSource empty(folder.path().string());
    EXPECT_FALSE(empty.grid(Resolution::low));
    EXPECT_FALSE(empty.bin(Resolution::low, 0));
    for (const char* name : {"binned_GSHHS_l.nc", "binned_river_l.nc", "binned_border_l.nc"})
        std::ofstream(folder.path() / name) << "not netCDF";
    GshhgMapSource broken(folder.path().string());
    EXPECT_FALSE(broken.grid(Resolution::low));
    BaseMap map(std::make_shared<GshhgMapSource>(folder.path().string()));
    EXPECT_TRUE(map.cells(37, -123, 38, -122, 10).empty());
}

}  // namespace
