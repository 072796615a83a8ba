#pragma once

#include "flightbar/MapPaneState.h"
#include "flightbar/views/BaseMapPainter.h"
#include "flightbar/views/MapTileBackdrop.h"
#include "flightbar/views/MapTileLayer.h"

#include <QWidget>

#include <functional>

class QVariantAnimation;
class QTimer;

namespace jovra {

class OverlayButton;
class SpokenText;

// The MAP tab: our own Web-Mercator map on the offline base map, following
// the aircraft track-up, with the trail, airports, runways and the overlays. Pans
// with a drag, zooms with the wheel or the zoom buttons, selects airports by a tap.
class MapPane : public QWidget {
public:
    explicit MapPane(QWidget* parent = nullptr);

    // New inputs; the map is redrawn only when they differ from the last ones.
    void present(const FlightMapInputs& inputs);
    const MapCamera& camera() const { return camera_; }
    // A zoom-button step: jumps to the distance and lets the camera rules take it up.
    void setDistance(double metres);
    const MapPaneState& state() const { return state_; }
    // The user's tile source, when the settings name one.
    const MapTileLayer* tiles() const { return tiles_.get(); }
    const MapTileBackdrop& tileBackdrop() const { return tileBackdrop_; }
    const BaseMapPainter& base() const { return base_; }
    // The weather chip's action: opens or closes the METAR card.
    void toggleMetar();

    // The zoom buttons' action (the bar's controller performs the step).
    std::function<void(bool zoomIn)> onZoom;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply(const std::optional<MapPaneState::CameraMove>& move);
    void cameraEnded(bool byUser);
    void paintMap(QPainter& p);
    void paintOverlays(QPainter& p);
    // The buttons, and the overlays' words, follow what the map shows: where, whether,
    // and what they say.
    void placeButtons();
    QRectF zoomInRect() const;
    QRectF zoomOutRect() const;
    QRectF recentreRect() const;
    QRectF weatherRect() const;
    QRectF orientationRect() const;
    QRectF airportCardRect() const;
    QRectF metarRect() const;

    MapPaneState state_;
    MapCamera camera_;
    BaseMapPainter base_;
    std::unique_ptr<MapTileLayer> tiles_;
    MapTileBackdrop tileBackdrop_;
    QVariantAnimation* animation_;
    QTimer* wheelEnd_;
    OverlayButton* zoomIn_;
    OverlayButton* zoomOut_;
    OverlayButton* recentre_;
    OverlayButton* weather_;
    // The overlays' words, for a screen reader.
    SpokenText* orientation_;
    SpokenText* airportCard_;
    SpokenText* metarCard_;
    SpokenText* noPosition_;
    std::optional<QPointF> pressAt_;
    std::optional<QPointF> lastDrag_;
    bool dragged_ = false;
    bool appeared_ = false;
    MapCamera painted_;  // the camera of the last frame
};

}  // namespace jovra
