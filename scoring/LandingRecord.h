#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flight/FlightRecord.h"

namespace jovra {

// The landing facts of one stored flight, built through its debrief.
struct LandingRecord {
    Uuid id;
    WallDate startedAt;
    std::optional<std::string> departureIdent;
    std::optional<std::string> arrivalIdent;
    std::optional<std::string> aircraftICAO;  // trimmed and upper-cased; absent when empty
    std::optional<std::string> aircraftTail;  // trimmed, case kept
    double touchdownVsFpm = 0;                // always finite
    std::optional<double> touchdownIasKt;
    std::optional<double> touchdownGsKt;
    std::optional<double> touchdownG;
    std::optional<double> peakLandingG;
    std::optional<bool> bounced;  // absent when the record cannot tell

    // Absent without a touchdown moment or with a touchdown V/S that is not finite.
    static std::optional<LandingRecord> make(const FlightRecord& record);
    // The landing of every record that has one, newest first, ties by id text descending.
    static std::vector<LandingRecord> all(const std::vector<FlightRecord>& records);
    static std::vector<LandingRecord> sameAircraft(const std::vector<LandingRecord>& landings,
                                                   const std::optional<std::string>& icao);
    // The newest earlier landing of the same type, of another flight, with a known bounce.
    static std::optional<LandingRecord> previousComparable(const LandingRecord& landing,
                                                           const std::vector<LandingRecord>& landings);

    // An ICAO type as compared everywhere: trimmed, upper-cased, absent when empty.
    static std::optional<std::string> normalisedICAO(const std::optional<std::string>& icao);

    friend bool operator==(const LandingRecord&, const LandingRecord&) = default;
};

}  // namespace jovra
