#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "review/ReviewPalette.h"

// A small chart described as data: scales, axis marks and a list of marks drawn in order
// (later marks on top). Core code builds it and can be tested; the chart view only draws it.
namespace jovra {

struct ChartSpec {
    struct Domain {
        double lower = 0;
        double upper = 1;
        bool operator==(const Domain&) const = default;
    };
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };
    struct Stroke {
        Rgba colour{1, 1, 1, 1};
        double width = 1;
        std::vector<double> dash;  // on, off, …; empty for a solid line
        bool operator==(const Stroke&) const = default;
    };
    // Filled between a floor and the points, one series.
    struct Area {
        std::vector<Point> points;
        double floorY = 0;
        Rgba fill{1, 1, 1, 1};
        bool operator==(const Area&) const = default;
    };
    // One series drawn with rounded caps and joins.
    struct Line {
        std::vector<Point> points;
        Stroke stroke;
        bool operator==(const Line&) const = default;
    };
    // A band over the plot's full height between two x values.
    struct Band {
        double fromX = 0;
        double toX = 0;
        Rgba fill{1, 1, 1, 1};
        bool operator==(const Band&) const = default;
    };
    // A rule across the whole plot: vertical at x, or horizontal at y.
    struct Rule {
        enum class Orientation { vertical, horizontal };
        Orientation orientation = Orientation::vertical;
        double at = 0;
        Stroke stroke;
        bool operator==(const Rule&) const = default;
    };
    // A filled circle; symbolSize is its area in square points.
    struct Dot {
        Point at;
        double symbolSize = 60;
        Rgba colour{1, 1, 1, 1};
        bool operator==(const Dot&) const = default;
    };
    // Text centred above a data point, `gap` points clear of it.
    struct Annotation {
        Point at;
        std::string text;
        Rgba colour{1, 1, 1, 1};
        double gap = 4;
        bool operator==(const Annotation&) const = default;
    };
    using Mark = std::variant<Area, Line, Band, Rule, Dot, Annotation>;

    struct AxisMark {
        double value = 0;
        std::string label;
        bool operator==(const AxisMark&) const = default;
    };

    Domain x;
    Domain y;
    // Marks of the leading (y) axis with grid lines; the x axis is hidden.
    std::vector<AxisMark> yAxisMarks;
    Rgba gridColour{1, 1, 1, 0.1};
    Rgba axisLabelColour{1, 1, 1, 1};
    std::vector<Mark> marks;

    bool operator==(const ChartSpec&) const = default;
};

}  // namespace jovra
