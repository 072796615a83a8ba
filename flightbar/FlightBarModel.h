#pragma once

#include "sys/dispatch/ChangeSignal.h"
#include "flightbar/BlackBoxStatus.h"
#include "link/FlightFeed.h"

#include <memory>
#include <optional>
#include <string>

namespace jovra {

class UserDefaults;

namespace FlightBarGeometry {
enum class Position { besideNotch, topOfScreen };
std::string rawValue(Position position);
}  // namespace FlightBarGeometry

// The Flight Bar's observable state: the user's choices (pane, pin, position),
// what its controller decided (expanded, hidden, notch measurements). Main
// thread only. Pane, pin and position are read from the settings once at
// construction and written on every assignment, an equal value included.
class FlightBarModel {
public:
    enum class Pane { flight, map, runways, review };
    enum class Field {
        expanded,
        pane,
        pinned,
        position,
        runwaysAirport,
        hidden,
        notched,
        notchWidth,
        rowHeight,
        screenHasNotch,
        flight,
        review,
        now
    };

    static std::string rawValue(Pane pane);
    // Exactly one of the four raw values, letter case included.
    static std::optional<Pane> paneFromRaw(const std::string& raw);
    // The tab's title: the raw value in upper case.
    static std::string title(Pane pane);

    // Without settings nothing is read or stored (tests, or no config folder).
    explicit FlightBarModel(std::shared_ptr<UserDefaults> defaults);

    ChangeSignal<Field>& changed() { return changed_; }

    bool expanded() const { return expanded_; }
    Pane pane() const { return pane_; }
    bool pinned() const { return pinned_; }
    FlightBarGeometry::Position position() const { return position_; }
    const std::optional<std::string>& runwaysAirport() const { return runwaysAirport_; }
    bool hidden() const { return hidden_; }
    bool notched() const { return notched_; }
    double notchWidth() const { return notchWidth_; }
    double rowHeight() const { return rowHeight_; }
    bool screenHasNotch() const { return screenHasNotch_; }
    double now() const { return now_; }
    const FlightFeed::Snapshot& flight() const { return flight_; }
    const BlackBoxStatus& review() const { return review_; }

    // One refresh tick: the flight picture and the review's state are replaced only
    // when they differ (no review state: no Pilot Review, the held one stays); `now`
    // is always assigned, so every tick notifies at least once.
    void update(const FlightFeed::Snapshot& flight, const std::optional<BlackBoxStatus>& review, double now);

    void setExpanded(bool value);
    void setPane(Pane value);
    void setPinned(bool value);
    void setPosition(FlightBarGeometry::Position value);
    void setRunwaysAirport(std::optional<std::string> value);
    void setHidden(bool value);
    void setNotched(bool value);
    void setNotchWidth(double value);
    void setRowHeight(double value);
    void setScreenHasNotch(bool value);
    void setNow(double value);

private:
    template <typename T>
    void assign(T& slot, T value, Field field);

    std::shared_ptr<UserDefaults> defaults_;
    ChangeSignal<Field> changed_;
    bool expanded_ = false;
    Pane pane_ = Pane::flight;
    bool pinned_ = false;
    FlightBarGeometry::Position position_ = FlightBarGeometry::Position::besideNotch;
    std::optional<std::string> runwaysAirport_;
    bool hidden_ = false;
    bool notched_ = false;
    double notchWidth_ = 0;
    double rowHeight_ = 36;
    bool screenHasNotch_ = false;
    double now_ = 0;
    FlightFeed::Snapshot flight_;
    BlackBoxStatus review_;
};

}  // namespace jovra
