#include "flight/FlightPhaseMachine.h"

#include <cmath>

namespace jovra {

namespace {

constexpr double kClockBackTolerance = 0.5;
constexpr double kSettleSec = 3;
constexpr double kStandstillSec = 60;
constexpr double kLiftoffSec = 10;
constexpr double kLiftoffAglFt = 50;

using Event = FlightPhaseMachine::Event;
using EventKind = FlightPhaseMachine::Event::Kind;

}  // namespace

std::optional<Event> FlightPhaseMachine::update(const Input& in) {
    if (in.isReplaying == true) {
        const FlightPhase was = phase;
        takeoffSimTime.reset();
        touchdownSimTime.reset();
        airborneSince.reset();
        onGroundSince.reset();
        stoppedSince.reset();
        hasFlown = false;
        phase = FlightPhase::unknown;
        if (was != FlightPhase::unknown) return Event{EventKind::reset, 0};
        return std::nullopt;
    }
    if (!in.onGround || !in.gsKt || !in.simTimeSec) {
        phase = FlightPhase::unknown;
        return std::nullopt;
    }
    const double t = *in.simTimeSec;
    const bool onGround = *in.onGround;
    // Below 1 kt counts as stopped; 1 kt itself and NaN count as moving.
    const bool stopped = *in.gsKt < 1.0;

    if (lastSimTime && t < *lastSimTime - kClockBackTolerance) {
        takeoffSimTime.reset();
        touchdownSimTime.reset();
        airborneSince.reset();
        onGroundSince.reset();
        stoppedSince.reset();
        lastSimTime = t;
        hasFlown = false;
        phase = !onGround ? FlightPhase::airborne : stopped ? FlightPhase::preflight : FlightPhase::taxi;
        return Event{EventKind::reset, 0};
    }
    lastSimTime = t;

    auto takeoff = [&](double at) {
        phase = FlightPhase::airborne;
        hasFlown = true;
        takeoffSimTime = at;
        touchdownSimTime.reset();
        airborneSince.reset();
        onGroundSince.reset();
        stoppedSince.reset();
        return Event{EventKind::takeoff, at};
    };
    // Airborne in landing or roll-out: a real departure only once the hop lasts or climbs.
    auto liftoff = [&]() -> std::optional<Event> {
        if (!airborneSince) airborneSince = t;
        if (t - *airborneSince >= kLiftoffSec || (in.aglFt && *in.aglFt >= kLiftoffAglFt))
            return takeoff(*airborneSince);
        return std::nullopt;
    };

    switch (phase) {
    case FlightPhase::unknown:
        if (!onGround) {
            phase = FlightPhase::airborne;
            hasFlown = true;
        } else if (hasFlown) {
            phase = FlightPhase::rollout;
            stoppedSince = stopped ? std::optional<double>(t) : std::nullopt;
            airborneSince.reset();
        } else {
            phase = stopped ? FlightPhase::preflight : FlightPhase::taxi;
        }
        return std::nullopt;
    case FlightPhase::preflight:
    case FlightPhase::taxi:
        if (!onGround) return takeoff(t);
        phase = stopped ? FlightPhase::preflight : FlightPhase::taxi;
        return std::nullopt;
    case FlightPhase::airborne:
        if (!onGround) return std::nullopt;
        phase = FlightPhase::landing;
        touchdownSimTime = t;
        onGroundSince = t;
        airborneSince.reset();
        return Event{EventKind::touchdown, t};
    case FlightPhase::landing:
        if (!onGround) {
            onGroundSince.reset();
            return liftoff();
        }
        airborneSince.reset();
        if (!onGroundSince) onGroundSince = t;
        if (t - *onGroundSince >= kSettleSec) {
            phase = FlightPhase::rollout;
            stoppedSince = stopped ? std::optional<double>(t) : std::nullopt;
            return Event{EventKind::landingSettled, t};
        }
        return std::nullopt;
    case FlightPhase::rollout:
        if (!onGround) {
            stoppedSince.reset();
            return liftoff();
        }
        airborneSince.reset();
        if (!stopped) {
            stoppedSince.reset();
            return std::nullopt;
        }
        if (!stoppedSince) stoppedSince = t;
        if (t - *stoppedSince >= kStandstillSec) {
            phase = FlightPhase::complete;
            return Event{EventKind::complete, t};
        }
        return std::nullopt;
    case FlightPhase::complete:
        if (!onGround) return takeoff(t);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> FlightPhaseMachine::secondsToComplete() const {
    if (phase != FlightPhase::rollout || !stoppedSince || !lastSimTime) return std::nullopt;
    if (!std::isfinite(*stoppedSince) || !std::isfinite(*lastSimTime) || *lastSimTime < *stoppedSince)
        return std::nullopt;
    const double remaining = (*stoppedSince - *lastSimTime) + kStandstillSec;
    if (std::isnan(remaining) || remaining < 0) return 0.0;
    return remaining;
}

std::optional<FlightEventSnapshot::Kind> storedKind(EventKind kind) {
    switch (kind) {
    case EventKind::takeoff: return FlightEventSnapshot::Kind::takeoff;
    case EventKind::touchdown: return FlightEventSnapshot::Kind::touchdown;
    case EventKind::landingSettled: return FlightEventSnapshot::Kind::landingSettled;
    case EventKind::complete: return FlightEventSnapshot::Kind::complete;
    case EventKind::reset: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace jovra
