#pragma once

#include "tracking/AppState.h"
#include "flightbar/FlightBarGeometry.h"
#include "flightbar/FlightBarModel.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QStackedWidget;

namespace jovra {

class BarButton;
class InstrumentsPane;
class OverlayButton;
class MapPane;
class RunwaysPane;
class SpokenText;

// The panel's content: the status row, and when expanded the tab row and one pane.
// Draws what the model and the status rule say; every button calls back out.
class FlightBarView : public QWidget {
public:
    struct Actions {
        std::function<void()> toggleExpanded;
        std::function<void()> hide;
        std::function<void()> openReview;
        std::function<void()> primary;  // Center View while running, else Start Tracking
        std::function<void()> togglePause;
        std::function<void(const std::string&)> showAirport;  // asks the plug-in for details
        std::function<void(bool zoomIn)> zoomMap;
    };

    FlightBarView(FlightBarModel& model, Actions actions, QWidget* parent = nullptr);

    // Redraws from the model and the application's tracking state.
    void present(const AppState& app);
    // The Pilot Review's pane for the REVIEW tab; until one is given a placeholder shows.
    void setReviewPane(QWidget* pane);
    MapPane* mapPane() const { return map_; }
    RunwaysPane* runwaysPane() const { return runways_; }
    BarButton* primaryButton() const { return primary_; }
    BarButton* pauseButton() const { return pause_; }
    // The map, when it is on screen.
    bool mapShowing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRow();
    FlightBarGeometry::ChipRow chipRow() const;
    QRectF statusChipRect() const;
    QRectF secondChipRect() const;

    FlightBarModel& model_;
    Actions actions_;
    AppState app_;
    SpokenText* statusText_;  // the painted chips' words, for a screen reader
    SpokenText* secondText_;
    OverlayButton* recorded_;  // the black-box chip while it opens the review
    BarButton* primary_;
    BarButton* pause_;
    BarButton* expand_;
    BarButton* hide_;
    BarButton* tabs_[4];
    BarButton* pin_;
    QStackedWidget* panes_;
    InstrumentsPane* instruments_;
    MapPane* map_;
    RunwaysPane* runways_;
    QWidget* review_;
};

}  // namespace jovra
