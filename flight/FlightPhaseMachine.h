#pragma once

#include <optional>

#include "flight/FlightRecord.h"

namespace jovra {

enum class FlightPhase { unknown, preflight, taxi, airborne, landing, rollout, complete };

// Turns flight samples into phases and a few events, on sim time only. A bounce or a
// short hop (under 10 s and below 50 ft) after touchdown stays part of the landing; a
// replay or the sim clock jumping back forgets the flight in progress.
struct FlightPhaseMachine {
    struct Input {
        std::optional<bool> onGround;
        std::optional<double> aglFt;
        std::optional<double> gsKt;
        std::optional<double> simTimeSec;
        std::optional<bool> isReplaying;
    };

    struct Event {
        // The first four are the stored event kinds, in the same order.
        enum class Kind { takeoff, touchdown, landingSettled, complete, reset };
        Kind kind = Kind::reset;
        double simTimeSec = 0;  // when it happened; 0 for reset, which has no time

        friend bool operator==(const Event&, const Event&) = default;
    };

    FlightPhase phase = FlightPhase::unknown;
    std::optional<double> takeoffSimTime;
    std::optional<double> touchdownSimTime;
    std::optional<double> lastSimTime;  // of the last sample that carried every input
    bool hasFlown = false;
    std::optional<double> airborneSince;  // in landing or rollout
    std::optional<double> onGroundSince;  // in landing
    std::optional<double> stoppedSince;   // in rollout

    std::optional<Event> update(const Input& input);
    // Standstill still needed before the roll-out completes the flight; only while
    // stopped in the roll-out.
    std::optional<double> secondsToComplete() const;
};

// The stored kind of a non-reset event.
std::optional<FlightEventSnapshot::Kind> storedKind(FlightPhaseMachine::Event::Kind kind);

}  // namespace jovra
