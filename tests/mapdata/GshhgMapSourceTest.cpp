#include "flightbar/BaseMap.h"
#include "platform/mapdata/GshhgMapSource.h"
#include "sys/dispatch/MainQueue.h"
#include "tests/support/Eventually.h"

#include "../flight/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netcdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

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

    // No resolution at all: the map says so instead of drawing a blank base.
    const auto main = std::make_shared<ManualMainQueue>();
    MainQueue::install(main);
    BaseMap map(std::make_shared<GshhgMapSource>(folder.path().string()));
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(map.cells(37, -123, 38, -122, 10).empty());
        map.drain();
        main->runPending();
    }
    EXPECT_EQ(map.notice(), BaseMap::kNotInstalledNotice);
    MainQueue::install(nullptr);
}

// A FIFO in place of a data file is never opened: opening it would wait for a writer.
TEST(GshhgMapSourceTest, AFifoInPlaceOfAFileIsLeftAlone) {
    TempDir folder;
    std::vector<std::filesystem::path> fifos;
    for (const char* name : {"binned_GSHHS_c.nc", "binned_river_c.nc", "binned_border_c.nc"}) {
        fifos.push_back(folder.path() / name);
        ASSERT_EQ(::mkfifo(fifos.back().c_str(), 0600), 0);
    }
    auto source = std::make_shared<GshhgMapSource>(folder.path().string());
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto installed = std::make_shared<std::atomic<bool>>(true);
    std::thread reader([source, done, installed] {
        installed->store(source->grid(Resolution::crude).has_value());
        done->store(true);
    });
    EXPECT_TRUE(test::eventually([&] { return done->load(); })) << "the reader waits on a FIFO";
    // Free a reader stuck in open(): a writer comes and goes.
    while (!done->load()) {
        for (const auto& fifo : fifos)
            if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_FALSE(installed->load());
}

// Counts and offsets in a damaged file are checked against the file's own arrays: a
// bin they point outside of cannot be read, and nothing else suffers. A grid whose
// sizes do not fit the file is no grid at all.
TEST(GshhgMapSourceTest, DamagedTablesAndSizesAreCheckedAgainstTheFile) {
    TempDir folder;
    struct Edit {
        const char* file;
        const char* table;
        int at;
        int value;
    };
    struct Damage {
        std::vector<Edit> edits;
        bool grid;  // the grid is still taken
    };
    // San Francisco's 20° crude bin and its neighbour to the east.
    const int bin = (90 - 40) / 20 * 18 + (360 - 140) / 20, next = bin + 1;
    const Damage damage[] = {
        {{{"binned_GSHHS_c.nc", "N_segments_in_a_bin", bin, -1}}, true},
        {{{"binned_river_c.nc", "N_segments_in_a_bin", bin, -2}}, true},
        {{{"binned_border_c.nc", "Id_of_first_segment_in_a_bin", bin, 1 << 30}}, true},
        // 13337 × 322034 bins wrap round to the file's 162 in 32 bits.
        {{{"binned_GSHHS_c.nc", "N_bins_in_360_longitude_range", 0, 13337},
          {"binned_GSHHS_c.nc", "N_bins_in_180_degree_latitude_range", 0, 322034}},
         false},
        // Rows and columns swapped: the right count, the wrong globe.
        {{{"binned_GSHHS_c.nc", "N_bins_in_360_longitude_range", 0, 9},
          {"binned_GSHHS_c.nc", "N_bins_in_180_degree_latitude_range", 0, 18}},
         false},
    };
    for (const Damage& d : damage) {
        SCOPED_TRACE(std::string(d.edits[0].file) + " " + d.edits[0].table);
        for (const char* name : {"binned_GSHHS_c.nc", "binned_river_c.nc", "binned_border_c.nc"})
            std::filesystem::copy_file(std::string(GshhgMapSource::kDebianFolder) + "/" + name, folder.path() / name,
                                       std::filesystem::copy_options::overwrite_existing);
        for (const Edit& e : d.edits) {
            int id = 0, var = 0;
            const std::size_t at = static_cast<std::size_t>(e.at);
            ASSERT_EQ(nc_open((folder.path() / e.file).c_str(), NC_WRITE, &id), NC_NOERR);
            ASSERT_EQ(nc_inq_varid(id, e.table, &var), NC_NOERR);
            ASSERT_EQ(nc_put_var1_int(id, var, &at, &e.value), NC_NOERR);
            ASSERT_EQ(nc_close(id), NC_NOERR);
        }

        GshhgMapSource source(folder.path().string());
        EXPECT_EQ(source.grid(Resolution::crude).has_value(), d.grid);
        if (!d.grid) continue;
        EXPECT_FALSE(source.bin(Resolution::crude, bin));
        EXPECT_TRUE(source.bin(Resolution::crude, next));
    }
}

}  // namespace
