#pragma once

#include <array>
#include <optional>
#include <vector>

namespace jovra {

// Where the base map's geography comes from: coastlines, lakes, rivers and borders cut
// into square bins of a regular latitude/longitude grid, one grid per resolution.
class BaseMapSource {
public:
    enum class Resolution { crude, low, intermediate, high };
    struct Grid {
        double binDegrees = 0;
        int columns = 0;  // bins from 0° eastwards round the globe
        int rows = 0;     // bins from 90° N southwards
    };
    struct Point {
        double lat = 0;
        double lon = 0;
    };
    // A shoreline piece inside one bin. Level 1 is land, 2 a lake, 3 an island in a lake,
    // 4 a pond on such an island: a level-L piece has level L on one side, L - 1 on the other.
    struct Shore {
        int level = 1;
        int entry = 4;  // bin side where it enters: 0 south, 1 east, 2 north, 3 west, 4 closed inside
        int exit = 4;
        std::vector<Point> points;
    };
    struct Line {
        int level = 1;
        std::vector<Point> points;
    };
    struct Bin {
        double south = 0;
        double west = 0;
        double size = 0;
        std::array<int, 4> cornerLevels{};  // SW, SE, NE, NW
        std::vector<Shore> shores;
        std::vector<Line> rivers;
        std::vector<Line> borders;
    };

    virtual ~BaseMapSource() = default;
    // None when the resolution is not installed.
    virtual std::optional<Grid> grid(Resolution resolution) = 0;
    // None for a bin outside the grid or data that cannot be read.
    virtual std::optional<Bin> bin(Resolution resolution, int index) = 0;
};

}  // namespace jovra
