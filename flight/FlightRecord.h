#pragma once

// One recorded flight as it is stored: who flew what from where to where, a running
// summary, the flight events and a 1 Hz track. Plain values; equality is field by
// field with IEEE float comparison (so a NaN field never compares equal).
// Units live in the field names; sim times are the simulator's clock in seconds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flight/InternetDate.h"
#include "flight/Uuid.h"

namespace jovra {

struct TrackSample {
    double simTimeSec = 0;
    double lat = 0;
    double lon = 0;
    double altFt = 0;
    std::optional<double> aglFt;
    double iasKt = 0;
    double gsKt = 0;
    double vsFpm = 0;  // climb positive
    double hdgMagDeg = 0;
    std::optional<double> trackTrueDeg;
    std::optional<bool> onGround;
    // The vertical-speed reading of largest magnitude since the previous point, signed,
    // and when it was seen; the recorder writes both or neither.
    std::optional<double> vsPeakFpm;
    std::optional<double> vsPeakSimTimeSec;

    friend bool operator==(const TrackSample&, const TrackSample&) = default;
};

struct FlightEventSnapshot {
    // Same order as the phase machine's event kinds.
    enum class Kind { takeoff, touchdown, landingSettled, complete };

    Kind kind = Kind::takeoff;
    double simTimeSec = 0;
    TrackSample sample;  // sample.simTimeSec == simTimeSec
    std::optional<double> gLoad;
    std::optional<double> peakGLoad;  // touchdowns only: the peak G of that landing

    friend bool operator==(const FlightEventSnapshot&, const FlightEventSnapshot&) = default;
};

// The stored text of a kind, and back ("takeoff", "touchdown", "landingSettled", "complete").
std::string_view flightEventKindText(FlightEventSnapshot::Kind kind);
std::optional<FlightEventSnapshot::Kind> flightEventKindFromText(std::string_view text);

struct FlightSummary {
    double simDurationSec = 0;
    std::optional<double> airborneSec;
    std::optional<double> maxAltFt;
    std::optional<double> maxVsFpm;
    std::optional<double> minVsFpm;
    std::optional<double> maxIasKt;
    std::optional<double> touchdownVsFpm;
    std::optional<double> touchdownIasKt;
    std::optional<double> touchdownGsKt;
    std::optional<double> peakLandingG;
    std::int64_t trackSampleCount = 0;
    bool hadTelemetryGap = false;

    friend bool operator==(const FlightSummary&, const FlightSummary&) = default;
};

struct FlightRecord {
    static constexpr std::int64_t kSchemaVersion = 1;

    std::int64_t schemaVersion = kSchemaVersion;
    Uuid id;
    WallDate startedAt;
    std::optional<WallDate> endedAt;  // only for a flight that completed normally
    double simStartSec = 0;
    std::optional<double> simEndSec;
    std::optional<std::string> aircraftTail;
    std::optional<std::string> aircraftICAO;  // as received, untrimmed
    std::optional<std::string> departureIdent;
    std::optional<std::string> arrivalIdent;
    FlightSummary summary;
    std::vector<FlightEventSnapshot> events;
    std::vector<TrackSample> track;
    bool interrupted = false;
    std::optional<std::vector<double>> simPauses;

    friend bool operator==(const FlightRecord&, const FlightRecord&) = default;
};

}  // namespace jovra
