/*
 * Paints map cells beneath a map's overlays. Each frame works out the geographic bounds of the
 * view, asks the shared map for the cells there, and strokes or fills cached paths through the
 * projection's transform. Paths stay in plane coordinates, so panning or zooming changes the
 * transform and not the cache. When the map reports new data, the owner's callback runs so it can
 * repaint.
 */
#include "flightbar/views/BaseMapPainter.h"

#include "flightbar/views/BarPaint.h"
#include "platform/mapdata/GshhgMapSource.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace jovra {
using namespace barpaint;

namespace {

constexpr std::size_t kPathLimit = 256;

// With odd-even filling, a ring inside another ring of the same list becomes a hole. Areas are
// closed; rivers and borders stay open, or a line would join their two ends.
QPainterPath pathOf(const std::vector<BaseMap::Ring>& rings, bool closed) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const auto& r : rings) {
        if (r.empty()) continue;
        path.moveTo(r.front().x, r.front().y);
        for (std::size_t i = 1; i < r.size(); ++i) path.lineTo(r[i].x, r[i].y);
        if (closed) path.closeSubpath();
    }
    return path;
}

}  // namespace

BaseMapPainter::BaseMapPainter(std::shared_ptr<BaseMap> map, std::function<void()> arrived) : map_(std::move(map)) {
    // Without a map or a callback the id stays 0, which the destructor takes to mean that there is
    // nothing to unsubscribe.
    if (map_ && arrived) subscription_ = map_->arrived().subscribe([arrived](BaseMap::Arrival) { arrived(); });
}

BaseMapPainter::~BaseMapPainter() {
    // The map is shared and can outlive this painter, so the callback must be withdrawn or it
    // could reach an owner that is gone.
    if (map_ && subscription_) map_->arrived().unsubscribe(subscription_);
}

std::shared_ptr<BaseMap> BaseMapPainter::installed() {
    // Held by the maps only: the last one to close stops the map's thread, well before
    // the process exit tears down the netCDF library under it.
    static std::weak_ptr<BaseMap> shared;
    auto map = shared.lock();
    if (!map) {
        map = std::make_shared<BaseMap>(std::make_shared<GshhgMapSource>());
        shared = map;
    }
    return map;
}

const BaseMapPainter::Paths& BaseMapPainter::paths(const std::shared_ptr<const BaseMap::Cell>& cell) {
    if (const auto it = paths_.find(cell.get()); it != paths_.end()) return it->second;
    // The whole cache is dropped at the limit, before the new entry is made, so the returned
    // reference is valid. A later call may clear it again, so use the result before asking for
    // another cell.
    if (paths_.size() >= kPathLimit) paths_.clear();
    Paths& made = paths_[cell.get()];
    // The key is a raw address. Holding the cell stops that address from being reused by a
    // different cell while the entry exists.
    made.cell = cell;
    for (int level = 0; level < 4; ++level) made.areas[level] = pathOf(cell->areas[level], true);
    made.rivers = pathOf(cell->rivers, false);
    made.borders = pathOf(cell->borders, false);
    QRectF bounds = made.areas[0].boundingRect().united(made.rivers.boundingRect());
    made.centreX = bounds.isNull() ? 0.5 : bounds.center().x();
    return made;
}

void BaseMapPainter::paint(QPainter& p, const MapProjection& projection, double width, double height) {
    // Water goes down first, so places without a cell, or a painter without a map, still show a
    // plain background.
    p.fillRect(QRectF(0, 0, width, height), colour(basemapcolours::water));
    if (!map_) return;
    double south = 90, north = -90, west = 180, east = -180;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {width, 0.0}, {0.0, height}, {width, height}}) {
        const auto [lat, lon] = projection.coordinate({x, y});
        south = std::min(south, lat), north = std::max(north, lat);
        west = std::min(west, lon), east = std::max(east, lon);
    }
    // A view across the antimeridian spans from its western corner round to its eastern one.
    if (east - west > 180) std::swap(west, east);
    // After the swap, west may exceed east: corners at 170 and -170 first give -170 to 170, a span
    // of 340, and are passed on as west 170, east -170.
    const auto cells = map_->cells(south, west, north, east, projection.metresPerPoint());

    const MapProjection::Affine a = projection.planeToView();
    const QTransform base(a.m11, a.m12, a.m21, a.m22, a.dx, a.dy);
    const QColor fills[4] = {colour(basemapcolours::land), colour(basemapcolours::water), colour(basemapcolours::land),
                             colour(basemapcolours::water)};
    const QPen river(colour(basemapcolours::river), 1.2);
    QPen border(colour(basemapcolours::border, basemapcolours::borderOpacity), 1, Qt::DashLine);
    const bool antialias = p.testRenderHint(QPainter::Antialiasing);
    p.save();
    // Passes 0 to 3 fill the area levels, 4 draws rivers and 5 borders. Each pass covers all cells
    // before the next starts, so one cell's land can't hide a neighbour's river, and deeper levels
    // land on top of those around them.
    for (int pass = 0; pass < 6; ++pass) {
        for (const auto& cell : cells) {
            const Paths& paths = this->paths(cell);
            // The copy of the plane nearest the centre, for views across the antimeridian.
            const double shift = std::round(projection.centreX() - paths.centreX);
            // The shift is in plane units, so it has to be applied before the projection. This
            // replaces the transform the painter had, which `restore()` brings back.
            p.setTransform(QTransform::fromTranslate(shift, 0) * base);
            if (pass < 4) {
                // Areas without antialiasing: bins meet edge to edge without seams.
                if (paths.areas[pass].isEmpty()) continue;
                p.setRenderHint(QPainter::Antialiasing, false);
                p.fillPath(paths.areas[pass], fills[pass]);
            } else {
                p.setRenderHint(QPainter::Antialiasing, antialias);
                const QPainterPath& lines = pass == 4 ? paths.rivers : paths.borders;
                if (lines.isEmpty()) continue;
                QPen pen = pass == 4 ? river : border;
                // A cosmetic pen keeps its width on screen; otherwise the plane-to-view scale
                // would magnify the line.
                pen.setCosmetic(true);
                p.strokePath(lines, pen);
            }
        }
    }
    p.restore();
}

}  // namespace jovra
