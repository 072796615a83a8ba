#include "platform/mapdata/GshhgMapSource.h"

#include "sys/dispatch/SerialQueue.h"
#include "sys/text/EscapedControls.h"

#include <netcdf.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace jovra {
namespace {

constexpr char kLetters[] = {'c', 'l', 'i', 'h'};

// libnetcdf keeps global state without locks, and the HDF5 library under it keeps its
// quiet error setting per thread (any other thread prints its internal probes): every
// source reads on this one thread.
SerialQueue& netcdfThread() {
    static SerialQueue queue("netcdf");
    return queue;
}

// The texts name paths from the environment and libnetcdf's messages.
void logLine(const std::string& text) {
    std::fprintf(stderr, "JOVRA Desktop: base map: %s\n", escapedControls(text).c_str());
}

// One open netCDF file, closed with its owner. Anything but a regular file is left
// unopened: opening a FIFO waits for a writer that may never come.
class NcFile {
public:
    explicit NcFile(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            problem_ = errno == ENOENT ? nullptr : "cannot be reached";
        } else if (!S_ISREG(st.st_mode)) {
            problem_ = "is not a regular file";
        } else if (nc_open(path.c_str(), NC_NOWRITE, &id_) != NC_NOERR) {
            id_ = -1;
            problem_ = "is no readable netCDF file";
        }
    }
    ~NcFile() {
        if (id_ >= 0) nc_close(id_);
    }
    NcFile(const NcFile&) = delete;
    NcFile& operator=(const NcFile&) = delete;
    bool ok() const { return id_ >= 0; }
    // Why a file that is there cannot be used; none when it is fine or absent.
    const char* problem() const { return problem_; }

    int scalar(const char* name) const {
        int value = 0;
        int var = 0;
        const std::size_t at = 0;
        if (nc_inq_varid(id_, name, &var) != NC_NOERR || nc_get_var1_int(id_, var, &at, &value) != NC_NOERR) return -1;
        return value;
    }
    // Values start…start + count - 1 of a one-dimensional variable; false when the file's
    // variable is missing or shorter (a damaged table's counts are checked here).
    template <typename T>
    bool read(const char* name, std::size_t start, std::size_t count, std::vector<T>& out) const {
        out.clear();
        if (count == 0) return true;
        int var = 0, dims = 0, dim = 0;
        std::size_t length = 0;
        if (nc_inq_varid(id_, name, &var) != NC_NOERR || nc_inq_varndims(id_, var, &dims) != NC_NOERR || dims != 1 ||
            nc_inq_vardimid(id_, var, &dim) != NC_NOERR || nc_inq_dimlen(id_, dim, &length) != NC_NOERR ||
            start > length || count > length - start)
            return false;
        out.resize(count);
        if constexpr (std::is_same_v<T, int>)
            return nc_get_vara_int(id_, var, &start, &count, out.data()) == NC_NOERR;
        else
            return nc_get_vara_short(id_, var, &start, &count, out.data()) == NC_NOERR;
    }

private:
    int id_ = -1;
    const char* problem_ = nullptr;
};

// The per-bin tables of one file, read once.
struct BinTable {
    std::vector<int> firstSegment;
    std::vector<short> segments;
    std::vector<short> nodeLevels;
};

bool readTable(const NcFile& f, int bins, bool shore, BinTable& t) {
    return f.read("Id_of_first_segment_in_a_bin", 0, bins, t.firstSegment) &&
           f.read("N_segments_in_a_bin", 0, bins, t.segments) &&
           (!shore || f.read("Embedded_node_levels_in_a_bin", 0, bins, t.nodeLevels));
}

BaseMapSource::Point at(const BaseMapSource::Bin& bin, short dx, short dy) {
    // Offsets from the bin's south-west corner, in 65535ths of the bin.
    const double scale = bin.size / 65535.0;
    return {bin.south + static_cast<std::uint16_t>(dy) * scale, bin.west + static_cast<std::uint16_t>(dx) * scale};
}

bool points(const NcFile& f, const BaseMapSource::Bin& bin, std::size_t first, std::size_t count,
            std::vector<BaseMapSource::Point>& out) {
    std::vector<short> dx, dy;
    if (!f.read("Relative_longitude_from_SW_corner_of_bin", first, count, dx) ||
        !f.read("Relative_latitude_from_SW_corner_of_bin", first, count, dy))
        return false;
    out.clear();
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.push_back(at(bin, dx[i], dy[i]));
    return true;
}

bool lines(const NcFile& f, const BinTable& t, int index, const BaseMapSource::Bin& bin,
           std::vector<BaseMapSource::Line>& out) {
    const std::size_t first = t.firstSegment[index];
    const std::size_t n = t.segments[index];
    std::vector<short> counts, levels;
    std::vector<int> starts;
    if (!f.read("N_points_for_a_segment", first, n, counts) ||
        !f.read("Hierarchial_level_of_a_segment", first, n, levels) ||
        !f.read("Id_of_first_point_in_a_segment", first, n, starts))
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        BaseMapSource::Line line{levels[i], {}};
        if (counts[i] <= 0 || !points(f, bin, starts[i], counts[i], line.points)) return false;
        out.push_back(std::move(line));
    }
    return true;
}

}  // namespace

struct GshhgMapSource::Files {
    std::string shorePath, riverPath, borderPath;
    NcFile shore, river, border;
    Grid grid;
    BinTable shoreBins, riverBins, borderBins;
    Files(const std::string& folder, char letter)
        : shorePath(folder + "/binned_GSHHS_" + letter + ".nc"),
          riverPath(folder + "/binned_river_" + letter + ".nc"),
          borderPath(folder + "/binned_border_" + letter + ".nc"),
          shore(shorePath),
          river(riverPath),
          border(borderPath) {}

    // Why the files cannot be used; none when they can, or when none of them is there.
    std::optional<std::string> problem() {
        const std::pair<const NcFile*, const std::string*> all[] = {
            {&shore, &shorePath}, {&river, &riverPath}, {&border, &borderPath}};
        for (const auto& [file, path] : all)
            if (file->problem()) return *path + " " + file->problem();
        if (!shore.ok() && !river.ok() && !border.ok()) return std::nullopt;
        if (!shore.ok() || !river.ok() || !border.ok()) return "the files of " + shorePath + " are not all there";
        return readGrid() ? std::nullopt
                          : std::optional<std::string>(shorePath + " is damaged (its grid does not fit its data)");
    }

private:
    bool readGrid() {
        const int minutes = shore.scalar("Bin_size_in_minutes");
        const int columns = shore.scalar("N_bins_in_360_longitude_range");
        const int rows = shore.scalar("N_bins_in_180_degree_latitude_range");
        const int bins = shore.scalar("N_bins_in_file");
        const auto sameGrid = [&](const NcFile& other) {
            return other.scalar("Bin_size_in_minutes") == minutes && other.scalar("N_bins_in_file") == bins;
        };
        // In 64 bits: a damaged file's counts must not overflow on their way to the checks.
        const std::int64_t m = minutes, c = columns, r = rows;
        if (m <= 0 || c <= 0 || r <= 0 || c * m != 360 * 60 || r * m != 180 * 60 || c * r != bins || !sameGrid(river) ||
            !sameGrid(border))
            return false;
        // The per-bin tables must hold every bin, as the file's own arrays say.
        if (!readTable(shore, bins, true, shoreBins) || !readTable(river, bins, false, riverBins) ||
            !readTable(border, bins, false, borderBins))
            return false;
        grid = Grid{minutes / 60.0, columns, rows};
        return true;
    }
};

GshhgMapSource::GshhgMapSource(std::string folder) : folder_(std::move(folder)) {}
GshhgMapSource::~GshhgMapSource() {
    netcdfThread().sync([this] {
        for (auto& f : files_) f.reset();
    });
}

std::string GshhgMapSource::installedFolder() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::istringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(list, dir, ':');) {
        std::error_code error;
        if (!dir.empty() && std::filesystem::is_directory(std::filesystem::path(dir) / "gmt-gshhg", error))
            return (std::filesystem::path(dir) / "gmt-gshhg").string();
    }
    return kDebianFolder;
}

GshhgMapSource::Files* GshhgMapSource::files(Resolution resolution) {
    const int r = static_cast<int>(resolution);
    if (r < 0 || r > 3) return nullptr;
    if (!tried_[r]) {
        tried_[r] = true;
        if (folder_.empty()) folder_ = installedFolder();
        auto f = std::make_unique<Files>(folder_, kLetters[r]);
        // One line for the data set, not one per resolution.
        if (const auto problem = f->problem()) {
            if (!logged_) logLine(*problem + "; the map goes on without it");
            logged_ = true;
        } else if (f->shore.ok()) {
            files_[r] = std::move(f);
        }
        bool none = true;
        for (int k = 0; k < 4; ++k) none = none && tried_[k] && !files_[k];
        if (none && !logged_) {
            logLine("no coastline data in " + folder_ + " (package gmt-gshhg-low); the map shows none");
            logged_ = true;
        }
    }
    return files_[r].get();
}

std::optional<BaseMapSource::Grid> GshhgMapSource::grid(Resolution resolution) {
    std::optional<Grid> out;
    netcdfThread().sync([&] {
        if (const Files* f = files(resolution)) out = f->grid;
    });
    return out;
}

std::optional<BaseMapSource::Bin> GshhgMapSource::bin(Resolution resolution, int index) {
    std::optional<Bin> out;
    netcdfThread().sync([&] { out = read(resolution, index); });
    return out;
}

std::optional<BaseMapSource::Bin> GshhgMapSource::read(Resolution resolution, int index) {
    const Files* f = files(resolution);
    if (!f || index < 0 || index >= static_cast<std::int64_t>(f->grid.columns) * f->grid.rows) return std::nullopt;
    Bin bin;
    bin.size = f->grid.binDegrees;
    bin.west = (index % f->grid.columns) * bin.size;
    bin.south = 90.0 - (index / f->grid.columns + 1) * bin.size;
    const auto levels = static_cast<std::uint16_t>(f->shoreBins.nodeLevels[index]);
    for (int k = 0; k < 4; ++k) bin.cornerLevels[k] = (levels >> (9 - 3 * k)) & 7;

    const std::size_t first = f->shoreBins.firstSegment[index];
    const std::size_t n = f->shoreBins.segments[index];
    std::vector<int> info, starts;
    if (!f->shore.read("Embedded_npts_levels_exit_entry_for_a_segment", first, n, info) ||
        !f->shore.read("Id_of_first_point_in_a_segment", first, n, starts))
        return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) {
        // Packed as points << 9 | level << 6 | entry << 3 | exit.
        Shore s{(info[i] >> 6) & 7, (info[i] >> 3) & 7, info[i] & 7, {}};
        const int count = info[i] >> 9;
        if (count <= 0 || !points(f->shore, bin, starts[i], count, s.points)) return std::nullopt;
        // Antarctica comes twice, as ice front (5) and grounding line (6): the ice front is its coast.
        if (s.level == 6) continue;
        if (s.level == 5) s.level = 1;
        bin.shores.push_back(std::move(s));
    }
    for (int& level : bin.cornerLevels) level = std::min(level, 4);
    if (!lines(f->river, f->riverBins, index, bin, bin.rivers) ||
        !lines(f->border, f->borderBins, index, bin, bin.borders))
        return std::nullopt;
    return bin;
}

}  // namespace jovra
