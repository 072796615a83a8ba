#include "flightbar/BaseMap.h"
#include "platform/mapdata/GshhgMapSource.h"

#include "../flight/TempDir.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <filesystem>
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

// Counts and offsets in a damaged file are checked against the file's own arrays: a
// bin they point outside of cannot be read, and nothing else suffers.
TEST(GshhgMapSourceTest, ABinWhoseTablesPointOutsideTheFileCannotBeRead) {
    TempDir folder;
    struct Damage {
        const char* file;
        const char* table;
        int bin;
        int value;
    };
    // San Francisco's 20° crude bin and its neighbour to the east.
    const int bin = (90 - 40) / 20 * 18 + (360 - 140) / 20, next = bin + 1;
    const Damage damage[] = {{"binned_GSHHS_c.nc", "N_segments_in_a_bin", bin, -1},
                             {"binned_river_c.nc", "N_segments_in_a_bin", bin, -2},
                             {"binned_border_c.nc", "Id_of_first_segment_in_a_bin", bin, 1 << 30}};
    for (const Damage& d : damage) {
        SCOPED_TRACE(std::string(d.file) + " " + d.table);
        for (const char* name : {"binned_GSHHS_c.nc", "binned_river_c.nc", "binned_border_c.nc"})
            std::filesystem::copy_file(std::string(GshhgMapSource::kDebianFolder) + "/" + name, folder.path() / name,
                                       std::filesystem::copy_options::overwrite_existing);
        int id = 0, var = 0;
        const std::size_t at = static_cast<std::size_t>(d.bin);
        ASSERT_EQ(nc_open((folder.path() / d.file).c_str(), NC_WRITE, &id), NC_NOERR);
        ASSERT_EQ(nc_inq_varid(id, d.table, &var), NC_NOERR);
        ASSERT_EQ(nc_put_var1_int(id, var, &at, &d.value), NC_NOERR);
        ASSERT_EQ(nc_close(id), NC_NOERR);

        GshhgMapSource source(folder.path().string());
        ASSERT_TRUE(source.grid(Resolution::crude));
        EXPECT_FALSE(source.bin(Resolution::crude, d.bin));
        EXPECT_TRUE(source.bin(Resolution::crude, next));
    }
}

}  // namespace
