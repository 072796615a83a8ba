#include "flightbar/MapPaneState.h"

#include "flightbar/RunwayMath.h"
#include "link/Geo.h"
#include "link/MapHeadingResolver.h"
#include "ui/style/ReadoutFormat.h"

#include <charconv>
#include <cmath>

namespace jovra {
namespace {

double clampDistance(double metres) { return std::fmax(600.0, std::fmin(400000.0, metres)); }

double groundMetres(double lat1, double lon1, double lat2, double lon2) {
    return RunwayMath::distanceMetres(lat1, lon1, lat2, lon2);
}

}  // namespace

std::optional<MapFix> MapFix::from(const FlightFeed::Snapshot& flight) {
    if (!flight.position) return std::nullopt;
    return MapFix{flight.position->latitude, flight.position->longitude, flight.position->trackTrueDeg};
}

FlightMapInputs FlightMapInputs::from(const FlightFeed::Snapshot& flight) {
    return {MapFix::from(flight), flight.route, flight.airports, flight.weather, flight.airportDetail};
}

void MapPaneState::setInputs(FlightMapInputs inputs) { inputs_ = std::move(inputs); }

std::optional<MapPaneState::CameraMove> MapPaneState::appear() { return follow(0); }

std::optional<MapPaneState::CameraMove> MapPaneState::fixChanged() {
    if (!placed_) return follow(0);
    if (userPositioned_ || exploring_ || gesture_) return std::nullopt;
    return follow(kFollowSec);
}

std::optional<MapPaneState::CameraMove> MapPaneState::follow(double durationSec) {
    const auto& fix = inputs_.fix;
    if (!fix) return std::nullopt;
    appliedDistance_ = userDistance_;
    const bool hasTrack = fix->trackTrueDeg && std::isfinite(*fix->trackTrueDeg);
    cameraHeading_ = hasTrack ? geo::normalizedDegrees(*fix->trackTrueDeg) : 0;
    userPositioned_ = false;
    placed_ = true;
    return CameraMove{{fix->latitude, fix->longitude, userDistance_, cameraHeading_}, durationSec};
}

std::optional<MapPaneState::CameraMove> MapPaneState::cameraChanged(const MapCamera& camera, bool byUser) {
    if (byUser) {
        userPositioned_ = true;
        placed_ = true;
        gesture_ = false;
    }
    if (std::isfinite(camera.heading)) cameraHeading_ = geo::normalizedDegrees(camera.heading);
    if (std::fabs(camera.distance - appliedDistance_) > std::fmax(5.0, 0.005 * appliedDistance_)) {
        userDistance_ = clampDistance(camera.distance);
    }
    const auto& fix = inputs_.fix;
    if (fix && groundMetres(camera.latitude, camera.longitude, fix->latitude, fix->longitude) >
                   std::fmax(150.0, 0.08 * camera.distance)) {
        exploring_ = true;
    }
    std::optional<CameraMove> move;
    if (userPositioned_ && !exploring_) move = follow(kSnapBackSec);
    if (exploring_)
        exploredCenter_ = std::pair{camera.latitude, camera.longitude};
    else
        exploredCenter_.reset();
    if (auto ident = inspectedAirport(); ident && onInspect) onInspect(*ident);
    return move;
}

std::optional<MapPaneState::CameraMove> MapPaneState::recentre() {
    exploring_ = false;
    exploredCenter_.reset();
    selectedIdent_.reset();
    return follow(kSnapBackSec);
}

void MapPaneState::tap(const std::optional<std::pair<std::string, double>>& nearest) {
    if (nearest && nearest->second <= kTapRadius) {
        selectedIdent_ = nearest->first;
        if (onInspect) onInspect(nearest->first);
    } else {
        selectedIdent_.reset();
    }
}

std::optional<std::pair<std::string, double>> MapPaneState::nearestAirport(const PointF& p,
                                                                           const MapProjection& projection) const {
    std::optional<std::pair<std::string, double>> best;
    for (const DrawnAirport& airport : drawnAirports()) {
        const auto q = projection.point(airport.latitude, airport.longitude);
        if (!q) continue;
        const double d = std::hypot(q->x - p.x, q->y - p.y);
        if (!best || d < best->second) best = std::pair{airport.ident, d};
    }
    return best;
}

std::optional<std::string> MapPaneState::inspectedAirport() const {
    if (!exploring_ || userDistance_ > kInspectDistance || !exploredCenter_ || !inputs_.airports) return std::nullopt;
    const double limit = 0.6 * userDistance_;
    std::optional<std::string> best;
    double bestDistance = 0;
    for (const AirportSite& site : inputs_.airports->airports) {
        const double d = groundMetres(exploredCenter_->first, exploredCenter_->second, site.latitude, site.longitude);
        if (d <= limit && (!best || d < bestDistance)) {
            best = site.id;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<RunwayStrip> MapPaneState::inspectedStrips() const {
    const auto ident = inspectedAirport();
    if (!ident) return {};
    const auto it = inputs_.airportDetail.find(*ident);
    return it == inputs_.airportDetail.end() ? std::vector<RunwayStrip>{} : it->second.runways;
}

std::vector<MapPaneState::DrawnRunway> MapPaneState::drawnRunways() const {
    std::vector<DrawnRunway> out;
    const auto add = [&out](const std::vector<RunwayStrip>& strips, const char* prefix) {
        for (std::size_t i = 0; i < strips.size(); ++i) {
            const RunwayStrip& s = strips[i];
            out.push_back({prefix + std::to_string(i), s.aLatitude, s.aLongitude, s.bLatitude, s.bLongitude});
        }
    };
    if (inputs_.airports) add(inputs_.airports->runways, "near");
    add(inspectedStrips(), "far");
    return out;
}

std::vector<MapPaneState::DrawnRunwayEnd> MapPaneState::drawnRunwayEnds() const {
    std::vector<DrawnRunwayEnd> out;
    if (userDistance_ > kLabelDistance || !inputs_.airports) return out;
    std::vector<RunwayStrip> strips = inputs_.airports->runways;
    const auto inspected = inspectedStrips();
    strips.insert(strips.end(), inspected.begin(), inspected.end());
    for (std::size_t i = 0; i < strips.size(); ++i) {
        const RunwayStrip& s = strips[i];
        if (!s.endA.empty())
            out.push_back({std::to_string(i) + "A", s.endA, s.aLatitude, s.aLongitude, s.bLatitude, s.bLongitude});
        if (!s.endB.empty())
            out.push_back({std::to_string(i) + "B", s.endB, s.bLatitude, s.bLongitude, s.aLatitude, s.aLongitude});
    }
    return out;
}

std::vector<MapPaneState::DrawnAirport> MapPaneState::drawnAirports() const {
    std::vector<DrawnAirport> out;
    if (!inputs_.airports || !inputs_.airports->indexReady) return out;
    const auto inspected = inspectedAirport();
    const auto& report = *inputs_.airports;
    for (std::size_t i = 0; i < report.airports.size(); ++i) {
        const AirportSite& site = report.airports[i];
        bool named = (inspected && *inspected == site.id) || (selectedIdent_ && *selectedIdent_ == site.id);
        for (const RunwayStrip& strip : report.runways) named = named || strip.airport == static_cast<int>(i);
        out.push_back({static_cast<std::int64_t>(i), site.id, site.latitude, site.longitude, named});
    }
    return out;
}

std::vector<MapPaneState::DrawnAirport> MapPaneState::airportPoints() const {
    std::vector<DrawnAirport> out;
    if (!inputs_.airports || !drawnAirports().empty()) return out;
    const auto& sites = inputs_.airports->airports;
    for (std::size_t i = 0; i < sites.size(); ++i)
        out.push_back({static_cast<std::int64_t>(i), sites[i].id, sites[i].latitude, sites[i].longitude, false});
    return out;
}

MapPaneState::ScaleBar MapPaneState::scaleBar(double metresPerPoint, double maxPoints) {
    constexpr double kMetresPerNM = 1852;
    constexpr double kSteps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    if (!(metresPerPoint > 0) || !(maxPoints > 0)) return {};
    ScaleBar best{kSteps[0] * kMetresPerNM / metresPerPoint, "0.1 NM"};
    for (double nm : kSteps) {
        const double points = nm * kMetresPerNM / metresPerPoint;
        if (points > maxPoints) break;
        char text[16];
        const auto end = std::to_chars(text, text + sizeof text, nm, std::chars_format::fixed, nm < 1 ? 1 : 0).ptr;
        best = {points, std::string(text, end) + " NM"};
    }
    return best;
}

std::vector<std::optional<MapPaneState::LabelBox>> MapPaneState::placeLabels(const std::vector<LabelBox>& boxes,
                                                                             const std::vector<PointF>& along) {
    const auto overlaps = [](const LabelBox& a, const LabelBox& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    std::vector<std::optional<LabelBox>> placed;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const PointF dir = i < along.size() ? along[i] : PointF{0, 0};
        // One step clears a box of this size along the direction.
        const double step = std::hypot(boxes[i].width * dir.x, boxes[i].height * dir.y) + 2;
        std::optional<LabelBox> spot;
        for (int k = 0; k <= 4 && !spot; ++k) {
            LabelBox b = boxes[i];
            b.x += dir.x * step * k;
            b.y += dir.y * step * k;
            bool clear = true;
            for (const auto& other : placed) clear = clear && !(other && overlaps(b, *other));
            if (clear) spot = b;
        }
        placed.push_back(spot);
    }
    return placed;
}

std::string MapPaneState::orientationText() const {
    const std::optional<double> track = inputs_.fix ? inputs_.fix->trackTrueDeg : std::nullopt;
    return headingDiffers(track, cameraHeading_) ? "NORTH UP" : "TRACK UP";
}

double MapPaneState::aircraftRotation() const {
    return headingDelta(inputs_.fix ? inputs_.fix->trackTrueDeg : std::nullopt, cameraHeading_);
}

std::optional<MapPaneState::Weather> MapPaneState::weather() const {
    const auto& report = inputs_.weather;
    if (!report || (!report->conditions && !report->metar)) return std::nullopt;
    Weather w;
    w.enabled = report->metar.has_value();
    w.accessibilityLabel = w.enabled ? "Weather, tap for METAR" : "Weather";
    if (const auto& c = report->conditions) {
        const float speed = static_cast<float>(c->windSpeedKt);
        if (speed >= 1) {
            w.windText =
                ReadoutFormat::heading(static_cast<float>(c->windDirTrueDeg)) + "T/" + ReadoutFormat::speed(speed);
            // The arrow points the way the wind blows; none when its direction is unknown.
            if (std::isfinite(c->windDirTrueDeg))
                w.windArrowDeg = headingDelta(c->windDirTrueDeg + 180, cameraHeading_);
        } else {
            w.windText = "CALM";
        }
        w.pressureLine = ReadoutFormat::pressure(static_cast<float>(c->qnhHpa)) + "  " +
                         ReadoutFormat::temperature(static_cast<float>(c->oatC));
    } else {
        w.metarOnly = true;
    }
    if (showingMetar_ && report->metar) w.metar = report->metar;
    return w;
}

void MapPaneState::toggleMetar() { showingMetar_ = !showingMetar_; }

std::optional<MapPaneState::AirportCard> MapPaneState::airportCard() const {
    if (!selectedIdent_) return std::nullopt;
    bool drawn = false;
    for (const DrawnAirport& a : drawnAirports()) drawn = drawn || a.ident == *selectedIdent_;
    if (!drawn) return std::nullopt;
    std::string elevation = ReadoutFormat::missing;
    if (const auto it = inputs_.airportDetail.find(*selectedIdent_);
        it != inputs_.airportDetail.end() && it->second.fieldElevationFt) {
        elevation = ReadoutFormat::altitude(static_cast<float>(*it->second.fieldElevationFt));
    }
    return AirportCard{*selectedIdent_, elevation};
}

}  // namespace jovra
