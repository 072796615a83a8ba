#pragma once

#include "flightbar/MapProjection.h"
#include "link/AirportReport.h"
#include "link/FlightFeed.h"
#include "link/RouteTrail.h"
#include "link/WeatherReport.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace jovra {

// The aircraft as the map takes it: position and the resolved map heading.
struct MapFix {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> trackTrueDeg;
    bool operator==(const MapFix&) const = default;
    static std::optional<MapFix> from(const FlightFeed::Snapshot& flight);
};

// The map tab's inputs; the pane is rebuilt only when these change.
struct FlightMapInputs {
    std::optional<MapFix> fix;
    RouteTrail route;
    std::optional<AirportReport> airports;
    std::optional<WeatherReport> weather;
    std::map<std::string, AirportReport> airportDetail;
    bool operator==(const FlightMapInputs&) const = default;
    static FlightMapInputs from(const FlightFeed::Snapshot& flight);
};

// The moving map's view state and rules: following the aircraft, exploring after a
// pan, zoom distances, what is drawn, taps and the overlays' texts. Main thread.
class MapPaneState {
public:
    // The names the map's buttons go by for a screen reader.
    static constexpr const char* zoomInLabel = "Zoom in";
    static constexpr const char* zoomOutLabel = "Zoom out";
    static constexpr const char* recentreLabel = "Recentre on aircraft";

    struct CameraMove {
        MapCamera camera;
        double durationSec = 0;
        bool operator==(const CameraMove&) const = default;
    };
    struct DrawnRunway {
        std::string id;
        double aLat = 0, aLon = 0, bLat = 0, bLon = 0;
    };
    struct DrawnRunwayEnd {
        std::string id;
        std::string ident;
        double latitude = 0, longitude = 0;
        double oppositeLat = 0, oppositeLon = 0;  // the runway's other end
    };
    struct DrawnAirport {
        std::int64_t id = 0;
        std::string ident;
        double latitude = 0, longitude = 0;
        bool named = false;
    };
    struct Weather {
        std::optional<std::string> windText;  // with conditions only
        std::optional<double> windArrowDeg;   // rotation on the turned map; none when calm
        std::optional<std::string> pressureLine;
        bool metarOnly = false;  // the button reads "METAR"
        bool enabled = false;    // a METAR can be opened
        std::string accessibilityLabel;
        std::optional<MetarReport> metar;  // the open card
    };
    struct ScaleBar {
        double points = 0;  // the bar's length on screen
        std::string label;  // "2 NM", "0.5 NM"
        bool operator==(const ScaleBar&) const = default;
    };
    // A label's box around its anchor, in viewport points.
    struct LabelBox {
        double x = 0, y = 0, width = 0, height = 0;
    };
    struct AirportCard {
        std::string ident;
        std::string elevation;
    };

    static constexpr double kStartDistance = 4000;
    static constexpr double kFollowSec = 1.0 / 3.0;
    static constexpr double kSnapBackSec = 0.15;
    static constexpr double kLabelDistance = 12000;
    static constexpr double kInspectDistance = 30000;
    static constexpr double kTapRadius = 22;

    void setInputs(FlightMapInputs inputs);
    const FlightMapInputs& inputs() const { return inputs_; }

    // On appearing: follow at once. On a fix change: glide, unless the user holds the map;
    // the first fix the camera goes to, it jumps to (there is nowhere to glide from).
    std::optional<CameraMove> appear();
    std::optional<CameraMove> fixChanged();
    // The user's drag or wheel has begun: the map is theirs until the gesture ends
    // with cameraChanged(…, true).
    void gestureBegan() { gesture_ = true; }
    std::optional<CameraMove> follow(double durationSec);
    // The end of every camera change, with the final camera and whether the user
    // moved it (a pan, a zoom, a zoom button); may snap back to following.
    std::optional<CameraMove> cameraChanged(const MapCamera& camera, bool byUser);
    std::optional<CameraMove> recentre();
    // A tap at distance `nearestPoints` from the nearest drawn airport (none: no airport).
    void tap(const std::optional<std::pair<std::string, double>>& nearest);
    // The drawn airport nearest to a point of the viewport, with its distance in points.
    std::optional<std::pair<std::string, double>> nearestAirport(const PointF& p,
                                                                 const MapProjection& projection) const;

    std::optional<std::string> inspectedAirport() const;
    std::vector<DrawnRunway> drawnRunways() const;
    std::vector<DrawnRunwayEnd> drawnRunwayEnds() const;
    std::vector<DrawnAirport> drawnAirports() const;
    // The periodic report's airports as plain points, only while no airport marker is drawn.
    std::vector<DrawnAirport> airportPoints() const;
    // The longest round distance in nautical miles that fits in `maxPoints`.
    static ScaleBar scaleBar(double metresPerPoint, double maxPoints);
    // Moves labels that would cover an earlier one along `along` (a unit vector per
    // label, pointing away from its runway) until they are clear; a label that finds no
    // clear place within a few steps is dropped (none in the result). Same order as given.
    static std::vector<std::optional<LabelBox>> placeLabels(const std::vector<LabelBox>& boxes,
                                                            const std::vector<PointF>& along);

    std::string orientationText() const;
    // Rotation of the aircraft symbol on the turned map, degrees clockwise.
    double aircraftRotation() const;
    std::optional<Weather> weather() const;
    std::optional<AirportCard> airportCard() const;

    bool exploring() const { return exploring_; }
    // The camera stands somewhere real: sent to a fix, or moved by the user. Before,
    // it has no place worth fetching anything for.
    bool hasPosition() const { return placed_; }
    bool userPositioned() const { return userPositioned_; }
    double userDistance() const { return userDistance_; }
    double appliedDistance() const { return appliedDistance_; }
    double cameraHeading() const { return cameraHeading_; }
    const std::optional<std::string>& selectedIdent() const { return selectedIdent_; }
    bool showingMetar() const { return showingMetar_; }
    void toggleMetar();

    // Called with each identifier the map inspects while the user explores.
    std::function<void(const std::string&)> onInspect;

private:
    std::vector<RunwayStrip> inspectedStrips() const;

    FlightMapInputs inputs_;
    bool showingMetar_ = false;
    double userDistance_ = kStartDistance;
    double appliedDistance_ = kStartDistance;
    bool exploring_ = false;
    bool userPositioned_ = false;
    bool gesture_ = false;
    bool placed_ = false;
    double cameraHeading_ = 0;
    std::optional<std::pair<double, double>> exploredCenter_;
    std::optional<std::string> selectedIdent_;
};

}  // namespace jovra
