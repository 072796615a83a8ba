#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flight/FlightRecord.h"
#include "scoring/TrackSanity.h"

namespace jovra {

// One moment of a flight (takeoff or touchdown), copied from a flight event as it is.
struct FlightMoment {
    double simTimeSec = 0;
    double iasKt = 0;
    double gsKt = 0;
    double vsFpm = 0;
    double altFt = 0;
    std::optional<double> aglFt;
    std::optional<double> gLoad;

    static FlightMoment of(const FlightEventSnapshot& event);

    friend bool operator==(const FlightMoment&, const FlightMoment&) = default;
};

// The fact sheet of one stored flight, derived on demand and never stored.
struct FlightDebrief {
    struct TrackStats {
        std::optional<double> distanceNm;
        int skippedSegmentCount = 0;
        std::optional<double> averageGsKt;
        std::optional<double> averageIasKt;
    };

    std::optional<std::string> aircraftTail;
    std::optional<std::string> aircraftICAO;
    std::optional<std::string> departureIdent;
    std::optional<std::string> arrivalIdent;
    WallDate startedAt;
    std::optional<WallDate> endedAt;
    bool interrupted = false;
    bool hadTelemetryGap = false;
    int trackSampleCount = 0;
    double simDurationSec = 0;
    std::optional<double> airborneSec;
    std::optional<double> maxAltFt;
    std::optional<double> maxVsFpm;
    std::optional<double> minVsFpm;
    std::vector<IgnoredReading> ignoredReadings;
    int simPauseCount = 0;
    std::optional<double> maxIasKt;
    std::optional<FlightMoment> takeoff;
    std::optional<double> initialClimbVsFpm;
    std::optional<FlightMoment> touchdown;
    std::optional<double> peakLandingG;
    std::optional<double> distanceNm;
    int skippedSegmentCount = 0;
    std::optional<double> averageGsKt;
    std::optional<double> averageIasKt;

    static FlightDebrief make(const FlightRecord& record);

    // The first takeoff that was not followed by a touchdown within 10 s (a touch-and-go
    // leaves the ground again after its touchdown), or else the first takeoff.
    static std::optional<FlightEventSnapshot> takeoffMoment(const std::vector<FlightEventSnapshot>& events);
    // The moment of the last touchdown event in list order.
    static std::optional<FlightMoment> touchdownMoment(const std::vector<FlightEventSnapshot>& events);
    static std::optional<double> initialClimbAfter(const std::vector<TrackSample>& track,
                                                   const std::vector<FlightEventSnapshot>& events, double after);
    static TrackStats trackStats(const std::vector<TrackSample>& track);

    friend bool operator==(const FlightDebrief&, const FlightDebrief&) = default;
};

}  // namespace jovra
