#include "flightbar/FlightBarModel.h"

#include "sys/settings/UserDefaults.h"

#include <cctype>

namespace jovra {
namespace {
const char* const paneKey = "flightBar.pane";
const char* const pinnedKey = "flightBar.pinned";
const char* const positionKey = "flightBar.position";
}  // namespace

std::string FlightBarGeometry::rawValue(Position position) {
    return position == Position::topOfScreen ? "topOfScreen" : "besideNotch";
}

std::string FlightBarModel::rawValue(Pane pane) {
    switch (pane) {
    case Pane::flight: return "flight";
    case Pane::map: return "map";
    case Pane::runways: return "runways";
    case Pane::review: return "review";
    }
    return "flight";
}

std::optional<FlightBarModel::Pane> FlightBarModel::paneFromRaw(const std::string& raw) {
    for (Pane pane : {Pane::flight, Pane::map, Pane::runways, Pane::review}) {
        if (raw == rawValue(pane)) return pane;
    }
    return std::nullopt;
}

std::string FlightBarModel::title(Pane pane) {
    std::string text = rawValue(pane);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

FlightBarModel::FlightBarModel(std::shared_ptr<UserDefaults> defaults) : defaults_(std::move(defaults)) {
    if (!defaults_) return;
    if (auto pane = paneFromRaw(defaults_->readString(paneKey).valueOr(""))) pane_ = *pane;
    pinned_ = defaults_->readBool(pinnedKey).valueOr(false);
    if (defaults_->readString(positionKey).valueOr("") == "topOfScreen") {
        position_ = FlightBarGeometry::Position::topOfScreen;
    }
}

// Observers hear of the change before the value is stored, as the bar's views expect.
template <typename T>
void FlightBarModel::assign(T& slot, T value, Field field) {
    changed_.notify(field);
    slot = std::move(value);
}

void FlightBarModel::setExpanded(bool value) { assign(expanded_, value, Field::expanded); }

void FlightBarModel::setPane(Pane value) {
    assign(pane_, value, Field::pane);
    if (defaults_) defaults_->set(paneKey, rawValue(value));
}

void FlightBarModel::setPinned(bool value) {
    assign(pinned_, value, Field::pinned);
    if (defaults_) defaults_->set(pinnedKey, value);
}

void FlightBarModel::setPosition(FlightBarGeometry::Position value) {
    assign(position_, value, Field::position);
    if (defaults_) defaults_->set(positionKey, FlightBarGeometry::rawValue(value));
}

void FlightBarModel::setRunwaysAirport(std::optional<std::string> value) {
    assign(runwaysAirport_, std::move(value), Field::runwaysAirport);
}
void FlightBarModel::setHidden(bool value) { assign(hidden_, value, Field::hidden); }
void FlightBarModel::setNotched(bool value) { assign(notched_, value, Field::notched); }
void FlightBarModel::setNotchWidth(double value) { assign(notchWidth_, value, Field::notchWidth); }
void FlightBarModel::setRowHeight(double value) { assign(rowHeight_, value, Field::rowHeight); }
void FlightBarModel::setScreenHasNotch(bool value) { assign(screenHasNotch_, value, Field::screenHasNotch); }
void FlightBarModel::setNow(double value) { assign(now_, value, Field::now); }

void FlightBarModel::update(const FlightFeed::Snapshot& flight, const std::optional<BlackBoxStatus>& review,
                            double now) {
    if (!(flight == flight_)) assign(flight_, flight, Field::flight);
    if (review && !(*review == review_)) assign(review_, *review, Field::review);
    setNow(now);
}

}  // namespace jovra
