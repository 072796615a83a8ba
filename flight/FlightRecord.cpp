#include "flight/FlightRecord.h"

namespace jovra {

std::string_view flightEventKindText(FlightEventSnapshot::Kind kind) {
    switch (kind) {
    case FlightEventSnapshot::Kind::takeoff: return "takeoff";
    case FlightEventSnapshot::Kind::touchdown: return "touchdown";
    case FlightEventSnapshot::Kind::landingSettled: return "landingSettled";
    case FlightEventSnapshot::Kind::complete: return "complete";
    }
    return "takeoff";
}

std::optional<FlightEventSnapshot::Kind> flightEventKindFromText(std::string_view text) {
    using Kind = FlightEventSnapshot::Kind;
    for (Kind kind : {Kind::takeoff, Kind::touchdown, Kind::landingSettled, Kind::complete})
        if (flightEventKindText(kind) == text) return kind;
    return std::nullopt;
}

}  // namespace jovra
