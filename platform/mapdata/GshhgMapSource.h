#pragma once

#include "flightbar/BaseMapSource.h"

#include <array>
#include <memory>
#include <string>

namespace jovra {

// The base map's geography from the binned GSHHG shorelines and WDBII rivers and
// borders that Debian ships in gmt-gshhg-* (netCDF files, read with libnetcdf).
// A resolution whose three files are not all there is not installed. Only regular
// files are opened: a FIFO or a device in their place would block the reader. Slow
// (it opens and reads files): call it off the main thread. Any thread; the files are
// read on one thread of their own.
class GshhgMapSource : public BaseMapSource {
public:
    static constexpr const char* kDebianFolder = "/usr/share/gmt-gshhg";

    // Without a folder, the first gmt-gshhg folder of the XDG data folders, looked up on first use.
    explicit GshhgMapSource(std::string folder = {});
    ~GshhgMapSource() override;

    std::optional<Grid> grid(Resolution resolution) override;
    std::optional<Bin> bin(Resolution resolution, int index) override;

    // $XDG_DATA_DIRS (default /usr/local/share:/usr/share) searched for gmt-gshhg; Debian's when none has it.
    static std::string installedFolder();

private:
    struct Files;
    Files* files(Resolution resolution);
    std::optional<Bin> read(Resolution resolution, int index);

    std::string folder_;
    std::array<std::unique_ptr<Files>, 4> files_;
    std::array<bool, 4> tried_{};
    bool logged_ = false;  // the data set's trouble, told once
};

}  // namespace jovra
