#pragma once

#include "flightbar/BaseMapSource.h"

#include <array>
#include <memory>
#include <string>

namespace jovra {

// The base map's geography from the binned GSHHG shorelines and WDBII rivers and
// borders that Debian ships in gmt-gshhg-* (netCDF files, read with libnetcdf).
// A resolution whose three files are not all there is not installed.
class GshhgMapSource : public BaseMapSource {
public:
    static constexpr const char* kDebianFolder = "/usr/share/gmt-gshhg";

    explicit GshhgMapSource(std::string folder = kDebianFolder);
    ~GshhgMapSource() override;

    std::optional<Grid> grid(Resolution resolution) override;
    std::optional<Bin> bin(Resolution resolution, int index) override;

private:
    struct Files;
    Files* files(Resolution resolution);

    std::string folder_;
    std::array<std::unique_ptr<Files>, 4> files_;
    std::array<bool, 4> tried_{};
};

}  // namespace jovra
