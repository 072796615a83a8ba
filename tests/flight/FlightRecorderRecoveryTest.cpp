#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "flight/BlackBoxState.h"
#include "tests/flight/FlightRecorderTestSupport.h"

namespace {

using namespace jovra;
namespace fs = std::filesystem;
using Kind = FlightEventSnapshot::Kind;
using Decision = FlightRecorder::ResumeDecision;

class ResumeTest : public ::testing::Test {
protected:
    RecorderHarness h;
    FlightScript script;  // continues the flight after the restart

    void SetUp() override {
        FlightScript first;
        first.departure();  // lift-off 1040, climb until 1160
        const auto& samples = first.samples();
        h.feed(samples, 0, sampleAt(samples, 1105.5));
        ASSERT_EQ(h.checkpoint()->track.back().simTimeSec, 1100);
        script.aircraft = first.aircraft;
        script.clockTo(1105.5);
        h.restart();
    }
};

TEST_F(ResumeTest, SameFlightStillAirborneContinuesUnderItsIdWithoutAPhantomPause) {
    const auto recovered = h.recorder->recoverInProgressFlight();
    ASSERT_TRUE(recovered);
    EXPECT_TRUE(recovered->interrupted);
    EXPECT_FALSE(recovered->endedAt);
    EXPECT_EQ(recovered->simEndSec, 1100);
    EXPECT_EQ(h.store.loadAll(), std::vector<FlightRecord>{*recovered});
    EXPECT_FALSE(fs::exists(h.store.inProgressURL));
    EXPECT_TRUE(h.saved.empty());

    script.fly(54.5, 600).fly(60, 0).approach().landing(-180, 1.25).stop();
    h.feed(script);
    ASSERT_EQ(h.saved.size(), 1u);
    const FlightRecord& r = h.saved[0];
    EXPECT_EQ(r.id, recovered->id);
    EXPECT_EQ(r.startedAt, recovered->startedAt);
    EXPECT_EQ(std::vector<Kind>({r.events.front().kind, r.events.back().kind}),
              std::vector<Kind>({Kind::takeoff, Kind::complete}));
    EXPECT_EQ(r.events.size(), 4u);
    EXPECT_TRUE(r.endedAt);
    EXPECT_FALSE(r.interrupted);
    EXPECT_TRUE(r.summary.hadTelemetryGap);
    EXPECT_FALSE(r.simPauses) << "the first live sample is not a pause";
    EXPECT_EQ(r.arrivalIdent, "LOWI");
    // The track goes on from the checkpoint's last point.
    for (std::size_t i = 1; i < r.track.size(); ++i) EXPECT_GE(r.track[i].simTimeSec - r.track[i - 1].simTimeSec, 1.0);
    const auto stored = h.store.loadAll();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], r);
}

TEST_F(ResumeTest, DecisiveSamplesOtherThanTheSameFlightDropTheCandidate) {
    const struct {
        const char* what;
        std::function<void(FlightScript&)> continuation;
    } cases[] = {
        {"on the ground", [](FlightScript& s) { s.ground(1, 0); }},
        {"replaying", [](FlightScript& s) { s.replay(1); }},
        {"other aircraft",
         [](FlightScript& s) {
             s.aircraft.identity = AircraftIdentity{"D-EJVR", "PA28"};
             s.fly(1, 0);
         }},
        {"earlier sim time", [](FlightScript& s) { s.clockTo(1098.9375).fly(1, 0); }},
    };
    for (const auto& c : cases) {
        RecorderHarness& harness = h;
        harness.saved.clear();
        harness.restart();
        const auto recovered = harness.recorder->recoverInProgressFlight();
        if (!recovered) {
            // Only the first round salvages; later rounds re-create the candidate from the stored file.
            harness.store.writeInProgress(harness.store.loadAll().front());
            ASSERT_TRUE(harness.recorder->recoverInProgressFlight()) << c.what;
        }
        FlightScript continuation = script;
        c.continuation(continuation);
        harness.feed(continuation);
        EXPECT_FALSE(harness.recorder->resumeCandidate()) << c.what;
        EXPECT_FALSE(harness.recorder->active()) << c.what;
        ASSERT_EQ(harness.saved.size(), 1u) << c.what;
        EXPECT_EQ(harness.saved[0].id, RecorderHarness::idNumber(1)) << c.what;
        EXPECT_TRUE(harness.saved[0].interrupted) << c.what;
    }
}

TEST_F(ResumeTest, SamplesWithoutGroundFlagKeepTheCandidateWaiting) {
    ASSERT_TRUE(h.recorder->recoverInProgressFlight());
    h.feed(FlightScript(script).withoutOnGround(3).samples());
    EXPECT_TRUE(h.recorder->resumeCandidate());
    EXPECT_TRUE(h.saved.empty());
}

TEST(FlightRecorderResume, DecisionsFollowReplayAircraftGroundAndClock) {
    FlightRecord candidate;
    candidate.aircraftICAO = " c172\n";
    TrackSample last;
    last.simTimeSec = 2000;
    candidate.track = {last};
    const std::optional<std::string> c172 = "C172", pa28 = "PA28";
    const double nan = std::nan("");
    const struct {
        const char* what;
        std::optional<double> simEnd;
        bool withTrack;
        std::optional<std::string> recordedType;
        double t;
        std::optional<bool> onGround;
        std::optional<std::string> liveType;
        std::optional<bool> replaying;
        Decision expected;
    } cases[] = {
        {"same flight", std::nullopt, true, " c172\n", 1999, false, c172, false, Decision::resume},
        {"simEndSec wins over the track", 1990, true, " c172\n", 1989, false, c172, false, Decision::resume},
        {"clock behind", std::nullopt, true, " c172\n", 1998.9375, false, c172, false, Decision::earlierSimTime},
        {"no end time", std::nullopt, false, " c172\n", 1999, false, c172, false, Decision::unusable},
        {"end not finite", nan, true, " c172\n", 1999, false, c172, false, Decision::unusable},
        {"replay before aircraft", std::nullopt, true, " c172\n", 1999, false, pa28, true, Decision::replaying},
        {"other type", std::nullopt, true, " c172\n", 1999, false, pa28, false, Decision::otherAircraft},
        {"other type on the ground", std::nullopt, true, " c172\n", 1999, true, pa28, false, Decision::otherAircraft},
        {"blank recorded type", std::nullopt, true, " \t", 1999, false, pa28, false, Decision::resume},
        {"no recorded type", std::nullopt, true, std::nullopt, 1999, false, pa28, false, Decision::resume},
        {"no live identity", std::nullopt, true, " c172\n", 1999, false, std::nullopt, false, Decision::resume},
        {"no ground flag", std::nullopt, true, " c172\n", 1999, std::nullopt, c172, false, Decision::wait},
        {"time not finite", std::nullopt, true, " c172\n", nan, false, c172, false, Decision::wait},
        {"on the ground", std::nullopt, true, " c172\n", 2500, true, c172, false, Decision::onGround},
        {"no run", std::nullopt, true, " c172\n", 2500, false, c172, std::nullopt, Decision::resume},
    };
    for (const auto& c : cases) {
        FlightRecord r = candidate;
        r.simEndSec = c.simEnd;
        if (!c.withTrack) r.track.clear();
        r.aircraftICAO = c.recordedType;
        EXPECT_EQ(FlightRecorder::checkResume(r, c.t, c.onGround, c.liveType, c.replaying), c.expected) << c.what;
    }
}

TEST(FlightRecorderFinish, CutShortStoresWhatWasFlown) {
    // Replay in the air: interrupted, no arrival, ends at the last track point.
    {
        RecorderHarness h;
        FlightScript script;
        script.departure().fly(10.5, 0);
        script.replay(1);
        h.feed(script);
        ASSERT_EQ(h.saved.size(), 1u);
        const FlightRecord& r = h.saved[0];
        EXPECT_TRUE(r.interrupted);
        EXPECT_FALSE(r.endedAt);
        EXPECT_FALSE(r.arrivalIdent);
        EXPECT_EQ(r.simEndSec, r.track.back().simTimeSec);
        EXPECT_EQ(r.summary.simDurationSec, r.track.back().simTimeSec - 1040);
        EXPECT_FALSE(fs::exists(h.store.inProgressURL));
        EXPECT_FALSE(h.recorder->lastCompletedFlightID());
    }
    // Clock set back during the roll-out: landed, arrival from the last sample before the cut.
    {
        RecorderHarness h;
        FlightScript script;
        script.departure().fly(60, 0).approach().landing(-180, 1.25);
        script.aircraft.nearestAirportIdent = "LOWS";
        script.ground(2, 40).clockTo(500).ground(1, 0);
        h.feed(script);
        ASSERT_EQ(h.saved.size(), 1u);
        EXPECT_FALSE(h.saved[0].interrupted);
        EXPECT_EQ(h.saved[0].arrivalIdent, "LOWS");
        EXPECT_FALSE(h.saved[0].endedAt);
    }
}

TEST(FlightRecorderFinish, FailedStoreLeavesAnOrphanThatTheNextTakeoffStores) {
    RecorderHarness h;
    std::ofstream(h.store.directory) << "a file where the flights folder belongs";
    h.feed(FlightScript::cleanLanding());
    EXPECT_TRUE(h.saved.empty());
    EXPECT_TRUE(h.recorder->orphanedCheckpoint());
    EXPECT_FALSE(h.recorder->lastCompletedFlightID());
    EXPECT_EQ(BlackBoxState(h.recorder->phase(), h.recorder->secondsToComplete(),
                            h.recorder->lastCompletedFlightID().has_value()),
              BlackBoxState::idle());
    const auto orphan = h.checkpoint();
    ASSERT_TRUE(orphan);
    EXPECT_NE(orphan->events.back().kind, Kind::complete);

    fs::remove(h.store.directory);
    FlightScript again(3000);
    again.departure();
    h.feed(again);
    ASSERT_EQ(h.saved.size(), 1u);
    EXPECT_EQ(h.saved[0].id, RecorderHarness::idNumber(1));
    // Stored whole from memory: completed, not the checkpoint's shorter copy.
    EXPECT_FALSE(h.saved[0].interrupted);
    EXPECT_TRUE(h.saved[0].endedAt);
    EXPECT_EQ(h.saved[0].events.back().kind, Kind::complete);
    EXPECT_FALSE(h.recorder->orphanedCheckpoint());
    ASSERT_TRUE(h.recorder->active());
    EXPECT_EQ(h.recorder->active()->id, RecorderHarness::idNumber(2));
}

TEST(FlightRecorderFinish, StartUpSalvageHandlesEveryKindOfCheckpoint) {
    FlightRecord flown;
    flown.id = RecorderHarness::idNumber(7);
    flown.events.push_back(FlightEventSnapshot{Kind::takeoff, 10, TrackSample{}, std::nullopt, std::nullopt});
    TrackSample last;
    last.simTimeSec = 70;
    flown.track = {last};

    {  // Already stored as completed: the checkpoint goes, the owner hears of the stored flight.
        RecorderHarness h;
        FlightRecord completed = flown;
        completed.endedAt = WallDate{};
        ASSERT_FALSE(h.store.save(completed));
        ASSERT_FALSE(h.store.writeInProgress(flown));
        EXPECT_FALSE(h.recorder->recoverInProgressFlight());
        EXPECT_FALSE(fs::exists(h.store.inProgressURL));
        EXPECT_EQ(h.saved, std::vector<FlightRecord>{completed});
        EXPECT_FALSE(h.recorder->resumeCandidate());
    }
    {  // No takeoff: deleted, nothing.
        RecorderHarness h;
        FlightRecord noTakeoff = flown;
        noTakeoff.events.clear();
        ASSERT_FALSE(h.store.writeInProgress(noTakeoff));
        EXPECT_FALSE(h.recorder->recoverInProgressFlight());
        EXPECT_FALSE(fs::exists(h.store.inProgressURL));
        EXPECT_TRUE(h.store.loadAll().empty());
    }
    {  // Unreadable: moved out of the next flight's way (FlightRecorderCheckpointTest).
        RecorderHarness h;
        std::ofstream(h.store.inProgressURL) << "{\"schemaVersion\":1,";
        testing::internal::CaptureStderr();
        EXPECT_FALSE(h.recorder->recoverInProgressFlight());
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(fs::exists(h.store.inProgressURL));
        EXPECT_FALSE(h.recorder->resumeCandidate());
        EXPECT_FALSE(h.recorder->orphanedCheckpoint());
    }
    {  // The store fails: the candidate is held unsaved, the file stays, the orphan flag is set.
        RecorderHarness h;
        ASSERT_FALSE(h.store.writeInProgress(flown));
        std::ofstream(h.store.directory) << "blocked";
        EXPECT_FALSE(h.recorder->recoverInProgressFlight());
        ASSERT_TRUE(h.recorder->resumeCandidate());
        EXPECT_TRUE(h.recorder->resumeCandidate()->interrupted);
        EXPECT_EQ(h.recorder->resumeCandidate()->simEndSec, 70);
        EXPECT_TRUE(h.recorder->orphanedCheckpoint());
        EXPECT_TRUE(fs::exists(h.store.inProgressURL));
    }
}

TEST(BlackBoxState, ShowsTheCountdownOrTheRecordedFlight) {
    const struct {
        FlightPhase phase;
        std::optional<double> remaining;
        bool recorded;
        BlackBoxState expected;
    } cases[] = {
        {FlightPhase::rollout, 14.2, false, BlackBoxState::finalising(15)},
        {FlightPhase::rollout, 60, true, BlackBoxState::finalising(60)},
        {FlightPhase::rollout, 0, false, BlackBoxState::finalising(0)},
        {FlightPhase::rollout, std::nullopt, false, BlackBoxState::idle()},
        {FlightPhase::rollout, std::nan(""), false, BlackBoxState::idle()},
        {FlightPhase::rollout, 1e300, false, BlackBoxState::finalising(1000000000000000)},
        {FlightPhase::complete, 5, true, BlackBoxState::recordedState()},
        {FlightPhase::complete, std::nullopt, false, BlackBoxState::idle()},
        {FlightPhase::airborne, std::nullopt, true, BlackBoxState::idle()},
    };
    for (const auto& c : cases) EXPECT_EQ(BlackBoxState(c.phase, c.remaining, c.recorded), c.expected);
}

}  // namespace
