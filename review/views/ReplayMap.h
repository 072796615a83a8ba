#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "flightbar/views/BaseMapPainter.h"
#include "flightbar/views/MapTileLayer.h"
#include "review/ApproachReplayScene.h"
#include "review/RegionProjection.h"

class QLabel;

namespace jovra {

// The replay's fixed map: the offline base map, the whole flight faintly, the
// replayed approach in the accent colour, the touchdown ring and the aircraft. It takes
// no input; the region never moves.
class ReplayMap : public QWidget {
public:
    struct Aircraft {
        double lat = 0;
        double lon = 0;
        std::optional<double> headingDeg;
        bool operator==(const Aircraft&) const = default;
    };

    ReplayMap(const ApproachReplayScene& scene, QWidget* parent = nullptr);

    void setAircraft(std::optional<Aircraft> aircraft);
    void setNoData(bool noData);
    const std::optional<Aircraft>& aircraft() const { return aircraft_; }
    QLabel* notesLabel() const { return notes_; }
    QLabel* noDataBadge() const { return noData_; }
    RegionProjection projection() const;
    const MapTileLayer* tiles() const { return tiles_.get(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void placeOverlay();
    void showCoastlineNotice();

    std::vector<ApproachReplayScene::Polyline> flightLines_;
    std::vector<ApproachReplayScene::Polyline> approachLines_;
    std::optional<ApproachReplayScene::Coordinate> touchdown_;
    MapRegion region_;
    BaseMapPainter base_;
    std::unique_ptr<MapTileLayer> tiles_;
    std::optional<Aircraft> aircraft_;
    QLabel* notes_ = nullptr;
    QLabel* noData_;
    QLabel* coastline_ = nullptr;
};

}  // namespace jovra
