#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "flight/FlightPhaseMachine.h"

namespace {

using namespace jovra;
using Event = FlightPhaseMachine::Event;
using EK = Event::Kind;
using P = FlightPhase;

FlightPhaseMachine::Input ground(double t, double gs = 0) { return {true, 0.0, gs, t, false}; }
FlightPhaseMachine::Input air(double t, std::optional<double> agl = std::nullopt) {
    return {false, agl, 120.0, t, false};
}

// Feeds the inputs and returns every event with the phase after each input.
struct Trace {
    std::vector<Event> events;
    std::vector<P> phases;
};
Trace feed(FlightPhaseMachine& m, const std::vector<FlightPhaseMachine::Input>& inputs) {
    Trace trace;
    for (const auto& in : inputs) {
        if (auto e = m.update(in)) trace.events.push_back(*e);
        trace.phases.push_back(m.phase);
    }
    return trace;
}

// A machine that has flown and just settled a landing at t = 103.
FlightPhaseMachine inRollout() {
    FlightPhaseMachine m;
    feed(m, {ground(0, 10), air(1), ground(100, 60), ground(103, 40)});
    EXPECT_EQ(m.phase, P::rollout);
    return m;
}

TEST(FlightPhaseMachine, NormalFlightRaisesTheFourEventsInOrder) {
    FlightPhaseMachine m;
    const Trace t = feed(m, {ground(0, 0), ground(1, 5), air(2), air(50), ground(100, 60), ground(102.5, 50),
                             ground(103, 40), ground(110, 0), ground(169.9, 0), ground(170, 0), ground(500, 30)});
    EXPECT_EQ(t.phases, (std::vector<P>{P::preflight, P::taxi, P::airborne, P::airborne, P::landing, P::landing,
                                        P::rollout, P::rollout, P::rollout, P::complete, P::complete}));
    EXPECT_EQ(t.events, (std::vector<Event>{
                            {EK::takeoff, 2}, {EK::touchdown, 100}, {EK::landingSettled, 103}, {EK::complete, 170}}));
    EXPECT_EQ(m.takeoffSimTime, 2);
    EXPECT_EQ(m.touchdownSimTime, 100);
}

TEST(FlightPhaseMachine, StartingInTheAirRaisesNoTakeoffUntilTheNextLiftOff) {
    FlightPhaseMachine m;
    const Trace t = feed(m, {air(0), air(1), ground(5, 60), ground(8, 40), air(20), air(30)});
    EXPECT_EQ(t.phases.front(), P::airborne);
    EXPECT_TRUE(m.hasFlown);
    EXPECT_EQ(t.events, (std::vector<Event>{{EK::touchdown, 5}, {EK::landingSettled, 8}, {EK::takeoff, 20}}));
}

TEST(FlightPhaseMachine, MissingInputsMakeThePhaseUnknownAndItResumesWithoutEvents) {
    FlightPhaseMachine m;
    feed(m, {ground(0, 5), air(1)});
    const Trace t = feed(m, {{std::nullopt, 0.0, 120.0, 2.0, false},
                             {false, 0.0, 120.0, std::nullopt, false},
                             {false, 0.0, std::nullopt, 3.0, false},
                             air(4),
                             {true, 0.0, 5.0, std::nullopt, false},
                             ground(6, 5)});
    EXPECT_EQ(t.phases, (std::vector<P>{P::unknown, P::unknown, P::unknown, P::airborne, P::unknown, P::rollout}));
    EXPECT_TRUE(t.events.empty());
    // Without having flown, the ground gives preflight or taxi.
    FlightPhaseMachine fresh;
    EXPECT_EQ(feed(fresh, {ground(0, 0)}).phases.back(), P::preflight);
}

TEST(FlightPhaseMachine, LandingSettlesAfterThreeSecondsOfUnbrokenContact) {
    FlightPhaseMachine m;
    feed(m, {ground(0, 5), air(1)});
    const Trace t =
        feed(m, {ground(10, 60), ground(12.9, 55), air(13), ground(14, 50), ground(16.9, 45), ground(17, 45)});
    EXPECT_EQ(t.events, (std::vector<Event>{{EK::touchdown, 10}, {EK::landingSettled, 17}}));
}

TEST(FlightPhaseMachine, HopsAreAbsorbedUnlessTheyLastTenSecondsOrReachFiftyFeet) {
    const struct {
        const char* what;
        std::vector<FlightPhaseMachine::Input> hop;
        std::vector<Event> events;
    } cases[] = {
        {"9 s at 40 ft", {air(20, 40), air(29, 40), ground(29.5, 50)}, {}},
        {"50 ft", {air(20, 10), air(24, 50), ground(30, 50)}, {{EK::takeoff, 20}, {EK::touchdown, 30}}},
        {"10 s without height", {air(20), air(29.9), air(30)}, {{EK::takeoff, 20}}},
        {"9.9 s without height", {air(20), air(29.9), ground(30, 50)}, {}},
    };
    for (const auto& c : cases) {
        for (bool settled : {false, true}) {
            FlightPhaseMachine m;
            feed(m, {ground(0, 5), air(1), ground(10, 60)});
            if (settled) feed(m, {ground(13, 50)});
            EXPECT_EQ(feed(m, c.hop).events, c.events) << c.what << (settled ? " in roll-out" : " in landing");
        }
    }
}

TEST(FlightPhaseMachine, RolloutCompletesAfterSixtySecondsOfUnbrokenStandstill) {
    FlightPhaseMachine m = inRollout();
    EXPECT_EQ(m.secondsToComplete(), std::nullopt);  // still moving
    feed(m, {ground(110, 0)});
    EXPECT_EQ(m.secondsToComplete(), 60);
    feed(m, {ground(169, 0)});
    EXPECT_EQ(m.secondsToComplete(), 1);
    feed(m, {ground(170, 1.0)});  // exactly 1 kt is moving
    EXPECT_EQ(m.secondsToComplete(), std::nullopt);
    EXPECT_TRUE(feed(m, {ground(171, 0.5), ground(200, 0), ground(230.9, 0)}).events.empty());
    EXPECT_NEAR(m.secondsToComplete().value_or(-1), 0.1, 1e-9);
    EXPECT_EQ(feed(m, {ground(231, 0)}).events, (std::vector<Event>{{EK::complete, 231}}));
    EXPECT_EQ(m.secondsToComplete(), std::nullopt);
    // Complete holds on the ground whatever the speed, and a lift-off starts again.
    EXPECT_TRUE(feed(m, {ground(300, 40), ground(400, 0)}).events.empty());
    EXPECT_EQ(feed(m, {air(401)}).events, (std::vector<Event>{{EK::takeoff, 401}}));
}

TEST(FlightPhaseMachine, NotANumberGroundSpeedCountsAsMoving) {
    FlightPhaseMachine m = inRollout();
    feed(m, {ground(110, 0), ground(111, std::numeric_limits<double>::quiet_NaN())});
    EXPECT_EQ(m.stoppedSince, std::nullopt);
}

TEST(FlightPhaseMachine, ClockGoingBackMoreThanHalfASecondResets) {
    FlightPhaseMachine m;
    feed(m, {ground(0, 5), air(10)});
    EXPECT_TRUE(feed(m, {air(9.5)}).events.empty());
    const Trace t = feed(m, {ground(8.9, 0)});
    EXPECT_EQ(t.events, (std::vector<Event>{{EK::reset, 0}}));
    EXPECT_EQ(m.phase, P::preflight);
    EXPECT_FALSE(m.hasFlown);
    EXPECT_EQ(m.takeoffSimTime, std::nullopt);
    EXPECT_EQ(m.lastSimTime, 8.9);
    // Back in time while flying: airborne, yet a later landing gives a touchdown.
    feed(m, {air(20)});
    EXPECT_EQ(feed(m, {air(5)}).phases.back(), P::airborne);
}

TEST(FlightPhaseMachine, ReplayResetsEveryPhaseButUnknown) {
    FlightPhaseMachine m;
    const FlightPhaseMachine::Input replay{true, 0.0, 0.0, 50.0, true};
    EXPECT_EQ(m.update(replay), std::nullopt);
    feed(m, {ground(0, 5), air(1)});
    EXPECT_EQ(m.update(replay), (Event{EK::reset, 0}));
    EXPECT_EQ(m.phase, P::unknown);
    EXPECT_FALSE(m.hasFlown);
    EXPECT_EQ(m.lastSimTime, 1);  // untouched by the replay
    EXPECT_EQ(m.update(replay), std::nullopt);
}

}  // namespace
