#pragma once

#include "flightbar/BaseMap.h"
#include "flightbar/MapProjection.h"

#include <QPainterPath>

#include <map>
#include <memory>

class QPainter;

namespace jovra {

// Draws the offline base map under a map's overlays: water, land, lakes, rivers and
// faint borders. Each decoded bin becomes painter paths once; a frame only draws them.
class BaseMapPainter {
public:
    explicit BaseMapPainter(std::shared_ptr<BaseMap> map);

    // The base map of the installed GSHHG data, opened once for every map of the application.
    static std::shared_ptr<BaseMap> installed();

    void paint(QPainter& p, const MapProjection& projection, double width, double height);

private:
    struct Paths {
        std::shared_ptr<const BaseMap::Cell> cell;  // keeps the key alive
        QPainterPath areas[4];
        QPainterPath rivers;
        QPainterPath borders;
        double centreX = 0;
    };
    const Paths& paths(const std::shared_ptr<const BaseMap::Cell>& cell);

    std::shared_ptr<BaseMap> map_;
    std::map<const BaseMap::Cell*, Paths> paths_;
};

}  // namespace jovra
