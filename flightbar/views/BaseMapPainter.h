#pragma once

#include "flightbar/BaseMap.h"
#include "flightbar/MapProjection.h"

#include <QPainterPath>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QPainter;

namespace jovra {

// Draws the offline base map under a map's overlays: water, land, lakes, rivers and
// faint borders. Each decoded bin becomes painter paths once; a frame only draws them.
class BaseMapPainter {
public:
    // `arrived` repaints the map when more of it is ready.
    explicit BaseMapPainter(std::shared_ptr<BaseMap> map, std::function<void()> arrived = {});
    ~BaseMapPainter();
    BaseMapPainter(const BaseMapPainter&) = delete;
    BaseMapPainter& operator=(const BaseMapPainter&) = delete;

    // The base map of the installed GSHHG data, shared by every map of the application
    // while any is open.
    static std::shared_ptr<BaseMap> installed();

    void paint(QPainter& p, const MapProjection& projection, double width, double height);
    // The text the map shows in place of its base map, if any.
    std::optional<std::string> notice() const { return map_ ? map_->notice() : std::nullopt; }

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
    std::size_t subscription_ = 0;
    std::map<const BaseMap::Cell*, Paths> paths_;
};

}  // namespace jovra
