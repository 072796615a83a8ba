#include "flightbar/BaseMap.h"

#include "flightbar/MapProjection.h"
#include "sys/dispatch/MainQueue.h"

#include <algorithm>
#include <cmath>

namespace jovra {
namespace {

using Resolution = BaseMapSource::Resolution;

PointF plane(const BaseMapSource::Point& p, double lonShift) {
    const double lat = std::clamp(p.lat, -MapProjection::kMaxLatitude, MapProjection::kMaxLatitude);
    return {MapProjection::mercatorX(p.lon + lonShift), MapProjection::mercatorY(lat)};
}

BaseMap::Ring ring(const std::vector<BaseMapSource::Point>& points, double lonShift) {
    BaseMap::Ring out;
    out.reserve(points.size());
    for (const auto& p : points) out.push_back(plane(p, lonShift));
    return out;
}

// Where a point on the bin's edge lies on its outline, counter-clockwise from the
// south-west corner: 0…1 south, 1…2 east, 2…3 north, 3…4 west.
double outline(const BaseMapSource::Bin& bin, const BaseMapSource::Point& p, int side) {
    const double u = std::clamp((p.lon - bin.west) / bin.size, 0.0, 1.0);
    const double v = std::clamp((p.lat - bin.south) / bin.size, 0.0, 1.0);
    switch (side) {
    case 0: return u;
    case 1: return 1 + v;
    case 2: return 3 - u;
    default: return 4 - v;
    }
}

BaseMapSource::Point corner(const BaseMapSource::Bin& bin, int k) {
    const double e = bin.west + bin.size;
    const double n = bin.south + bin.size;
    switch (k & 3) {
    case 0: return {bin.south, bin.west};
    case 1: return {bin.south, e};
    case 2: return {n, e};
    default: return {n, bin.west};
    }
}

struct End {
    double at = 0;
    std::size_t shore = 0;
    bool start = false;
};

// The rings bounding level >= `level` in one bin: each open piece is joined to the next
// by the stretch of the bin's edge that lies inside; the corners say which stretches do.
void closeLevel(const BaseMapSource::Bin& bin, int level, double lonShift, BaseMap::Cell& cell) {
    std::vector<std::size_t> open;
    auto& rings = cell.areas[level - 1];
    for (std::size_t i = 0; i < bin.shores.size(); ++i) {
        const auto& s = bin.shores[i];
        if (s.level != level || s.points.size() < 2) continue;
        if (s.entry > 3 || s.exit > 3)
            rings.push_back(ring(s.points, lonShift));
        else
            open.push_back(i);
    }
    const bool cornerInside = bin.cornerLevels[0] >= level;
    if (open.empty()) {
        if (cornerInside)
            rings.push_back(ring({corner(bin, 0), corner(bin, 1), corner(bin, 2), corner(bin, 3)}, lonShift));
        return;
    }
    std::vector<End> ends;
    for (std::size_t i : open) {
        const auto& s = bin.shores[i];
        ends.push_back({outline(bin, s.points.front(), s.entry), i, true});
        ends.push_back({outline(bin, s.points.back(), s.exit), i, false});
    }
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.at < b.at; });
    const std::size_t n = ends.size();
    // The stretch after end i is inside when the south-west corner is and i + 1 is even.
    const auto insideAfter = [&](std::size_t i) { return cornerInside == ((i + 1) % 2 == 0); };
    const auto where = [&](std::size_t shore, bool start) {
        for (std::size_t i = 0; i < n; ++i)
            if (ends[i].shore == shore && ends[i].start == start) return i;
        return n;
    };
    std::vector<bool> used(bin.shores.size(), false);
    for (std::size_t first : open) {
        if (used[first]) continue;
        std::vector<BaseMapSource::Point> points;
        std::size_t shore = first;
        bool fromStart = true;
        bool closed = false;
        for (std::size_t steps = 0; steps <= open.size(); ++steps) {
            if (used[shore]) break;
            used[shore] = true;
            const auto& s = bin.shores[shore].points;
            if (fromStart)
                points.insert(points.end(), s.begin(), s.end());
            else
                points.insert(points.end(), s.rbegin(), s.rend());
            const std::size_t e = where(shore, !fromStart);
            if (e == n) break;
            const bool forward = insideAfter(e);
            const std::size_t next = forward ? (e + 1) % n : (e + n - 1) % n;
            double from = ends[e].at;
            double to = ends[next].at;
            if (forward) {
                if (to < from) to += 4;
                for (int k = static_cast<int>(std::floor(from)) + 1; k < to; ++k) points.push_back(corner(bin, k));
            } else {
                if (to > from) to -= 4;
                for (int k = static_cast<int>(std::ceil(from)) - 1; k > to; --k) points.push_back(corner(bin, k + 8));
            }
            shore = ends[next].shore;
            fromStart = ends[next].start;
            if (shore == first) {
                closed = fromStart;
                break;
            }
        }
        if (closed)
            rings.push_back(ring(points, lonShift));
        else
            ++cell.dropped;
    }
}

}  // namespace

BaseMap::BaseMap(std::shared_ptr<BaseMapSource> source, std::size_t cacheLimit)
    : source_(std::move(source)), cacheLimit_(std::max<std::size_t>(cacheLimit, 1)) {}

BaseMap::~BaseMap() {
    // Bins still queued are skipped; the queue, destroyed first, waits for the one in progress.
    stopped_->store(true);
    alive_.reset();
}

Resolution BaseMap::resolutionFor(double metresPerPoint) {
    if (metresPerPoint <= 250) return Resolution::high;
    if (metresPerPoint <= 1200) return Resolution::intermediate;
    if (metresPerPoint <= 5000) return Resolution::low;
    return Resolution::crude;
}

BaseMap::Cell BaseMap::assemble(const BaseMapSource::Bin& bin) {
    Cell cell;
    if (!(bin.size > 0)) return cell;
    // Bins east of 180° are drawn west of it, so each bin's plane coordinates are continuous.
    const double shift = bin.west >= 180 ? -360 : 0;
    for (int level = 1; level <= 4; ++level) closeLevel(bin, level, shift, cell);
    // Permanent rivers only (levels 0-4; intermittent ones and canals follow), and land
    // borders only (national 1, internal 2; 3 is maritime).
    for (const auto& line : bin.rivers)
        if (line.points.size() >= 2 && line.level <= 4) cell.rivers.push_back(ring(line.points, shift));
    for (const auto& line : bin.borders)
        if (line.points.size() >= 2 && line.level <= 2) cell.borders.push_back(ring(line.points, shift));
    return cell;
}

std::optional<std::string> BaseMap::notice() const {
    if (!grids_) return std::nullopt;
    for (const auto& grid : *grids_)
        if (grid) return std::nullopt;
    return kNotInstalledNotice;
}

std::shared_ptr<const BaseMap::Cell> BaseMap::cached(const Key& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->second;
}

void BaseMap::store(const Key& key, std::shared_ptr<const Cell> cell) {
    asked_.erase(key);
    ++decoded_;
    if (const auto it = index_.find(key); it != index_.end()) recent_.erase(it->second);
    recent_.emplace_front(key, std::move(cell));
    index_[key] = recent_.begin();
    while (recent_.size() > cacheLimit_) {
        index_.erase(recent_.back().first);
        recent_.pop_back();
    }
    arrived_.notify(Arrival::bin);
}

void BaseMap::request(const Key& key) {
    if (!asked_.insert(key).second) return;
    std::weak_ptr<Alive> alive = alive_;
    queue_.async([key, alive, source = source_, stopped = stopped_] {
        if (stopped->load()) return;
        std::shared_ptr<const Cell> made;
        // A bin that cannot be read is remembered as such, so that it is not read again and again.
        if (const auto bin = source->bin(static_cast<Resolution>(key.first), key.second))
            made = std::make_shared<const Cell>(assemble(*bin));
        MainQueue::post([alive, key, made = std::move(made)]() mutable {
            if (const auto a = alive.lock()) a->map->store(key, std::move(made));
        });
    });
}

std::vector<std::shared_ptr<const BaseMap::Cell>> BaseMap::cells(double south, double west, double north, double east,
                                                                 double metresPerPoint) {
    std::vector<std::shared_ptr<const Cell>> out;
    if (!source_ || !std::isfinite(south + west + north + east)) return out;
    if (!grids_) {
        // Every resolution at once: whether there is any decides the map's notice.
        if (!lookedForGrids_) {
            lookedForGrids_ = true;
            std::weak_ptr<Alive> alive = alive_;
            queue_.async([alive, source = source_, stopped = stopped_] {
                if (stopped->load()) return;
                Grids grids;
                for (int r = 0; r < 4; ++r) grids[r] = source->grid(static_cast<Resolution>(r));
                MainQueue::post([alive, grids] {
                    if (const auto a = alive.lock()) {
                        a->map->grids_ = grids;
                        a->map->arrived_.notify(Arrival::resolutions);
                    }
                });
            });
        }
        return out;
    }
    // The finest installed resolution at or below the one the scale asks for.
    std::optional<BaseMapSource::Grid> grid;
    Resolution resolution = resolutionFor(metresPerPoint);
    for (int r = static_cast<int>(resolution); r >= 0; --r) {
        const auto& known = (*grids_)[r];
        if (known && known->binDegrees > 0 && known->columns > 0) {
            grid = known;
            resolution = static_cast<Resolution>(r);
            break;
        }
    }
    if (!grid) return out;
    const double size = grid->binDegrees;
    if (east < west) east += 360;
    const int firstRow = std::max(0, static_cast<int>(std::floor((90 - std::min(north, 90.0)) / size)));
    const int lastRow = std::min(grid->rows - 1, static_cast<int>(std::floor((90 - std::max(south, -90.0)) / size)));
    const int firstColumn = static_cast<int>(std::floor(west / size));
    const int lastColumn = std::min(firstColumn + grid->columns - 1, static_cast<int>(std::floor(east / size)));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int wrapped = ((column % grid->columns) + grid->columns) % grid->columns;
            const Key key{static_cast<int>(resolution), row * grid->columns + wrapped};
            if (index_.count(key)) {
                if (auto c = cached(key)) out.push_back(std::move(c));
            } else if (out.size() + asked_.size() < cacheLimit_) {
                // No more shown and on the way than the cache keeps, so arrivals never push out what is shown.
                request(key);
            }
        }
    }
    return out;
}

}  // namespace jovra
