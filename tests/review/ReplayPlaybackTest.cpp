/*
 * Drives the replay clock with made-up uptimes, so no test waits for real time. A clock is opened
 * on a replay window, and toggling, ticking, pausing, seeking and stepping then change it in
 * place, so the order of calls within a test matters. While it plays, its position is the one at
 * the last toggle plus the uptime passed since, limited to the window's end.
 */
#include "review/ReplayPlayback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace jovra;
namespace P = ReplayPlayback;

// Needs at least one time, in ascending order, since the first and last become the window's
// bounds.
ApproachReplay windowOf(std::vector<double> times) {
    ApproachReplay r;
    for (double t : times) {
        TrackSample s;
        s.simTimeSec = t;
        r.samples.push_back(s);
    }
    r.startT = times.front();
    r.endT = times.back();
    return r;
}

TEST(ReplayPlayback, PlaysToTheEndThenRestartsFromTheStart) {
    const ApproachReplay replay = windowOf({100, 175});
    ReplayClock clock = P::opened(replay);
    EXPECT_FALSE(clock.isPlaying);
    EXPECT_EQ(clock.position, 100);

    P::togglePlayback(clock, 1000);
    EXPECT_TRUE(P::tick(clock, 1000));  // the first tick comes at once
    EXPECT_EQ(clock.position, 100);
    EXPECT_TRUE(P::tick(clock, 1040));
    EXPECT_EQ(clock.position, 140);
    // A late tick does not drift: the position follows the uptime from the anchor.
    EXPECT_FALSE(P::tick(clock, 1080));
    // 80 seconds after the anchor would be 180, past the end at 175, so the position stops there
    // and tick returns false.
    EXPECT_EQ(clock.position, 175);
    EXPECT_FALSE(clock.isPlaying);

    P::togglePlayback(clock, 2000);
    EXPECT_TRUE(clock.isPlaying);
    EXPECT_EQ(clock.position, 100);
}

TEST(ReplayPlayback, PauseKeepsThePositionReachedNotTheLastTick) {
    ReplayClock clock = P::opened(windowOf({100, 200}));
    P::togglePlayback(clock, 50);
    P::tick(clock, 62.3);
    // The last tick left 112.3; the pause works out the position again from its own uptime, 100 +
    // (62.34 - 50).
    P::pause(clock, 62.34);
    EXPECT_NEAR(clock.position, 112.34, 1e-9);
    EXPECT_FALSE(clock.isPlaying);
    // Pausing a paused clock changes nothing; a non-finite uptime leaves the position.
    P::pause(clock, 99);
    EXPECT_NEAR(clock.position, 112.34, 1e-9);
    P::togglePlayback(clock, 70);
    P::pause(clock, std::numeric_limits<double>::quiet_NaN());
    EXPECT_NEAR(clock.position, 112.34, 1e-9);
    EXPECT_FALSE(clock.isPlaying);
}

TEST(ReplayPlayback, SeekClampsAndAlwaysPauses) {
    ReplayClock clock = P::opened(windowOf({100, 200}));
    const struct {
        double to;
        double shown;
    } cases[] = {{50, 100},
                 {250, 200},
                 {150.5, 150.5},
                 {std::numeric_limits<double>::infinity(), 100},
                 {std::numeric_limits<double>::quiet_NaN(), 100}};
    for (const auto& c : cases) {
        // Starts the paused clock so that the seek has something to stop. Before the infinite case
        // it stands at 150.5, so the 100 expected there is the window's start and not a position
        // left alone.
        P::togglePlayback(clock, 0);
        P::seek(clock, c.to);
        EXPECT_EQ(clock.position, c.shown) << c.to;
        EXPECT_FALSE(clock.isPlaying);
    }
}

TEST(ReplayPlayback, StepsBetweenSampleTimes) {
    const ApproachReplay replay = windowOf({100, 101, 102, 110});
    ReplayClock clock = P::opened(replay);
    P::adjustPosition(clock, replay, false);  // at the start stays there
    EXPECT_EQ(clock.position, 100);
    P::adjustPosition(clock, replay, true);  // on a sample: the next one, not the same
    EXPECT_EQ(clock.position, 101);
    P::seek(clock, 105);
    P::adjustPosition(clock, replay, false);
    EXPECT_EQ(clock.position, 102);
    P::seek(clock, 110);
    P::adjustPosition(clock, replay, true);
    EXPECT_EQ(clock.position, 110);
    // The clock is at the end, so this restarts it and gives the step back a playing clock to
    // stop.
    P::togglePlayback(clock, 0);
    P::adjustPosition(clock, replay, false);
    EXPECT_FALSE(clock.isPlaying);
}

}  // namespace
