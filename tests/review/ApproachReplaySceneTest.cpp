#include "review/ApproachReplayScene.h"

#include <gtest/gtest.h>

#include "tests/flight/FlightScript.h"

namespace jovra {
namespace {

FlightRecord recorded(const FlightScript& script) { return recordFlights(script.samples()).at(0); }

std::vector<double> touchdowns(const FlightRecord& record) {
    std::vector<double> times;
    for (const auto& e : record.events)
        if (e.kind == FlightEventSnapshot::Kind::touchdown) times.push_back(e.simTimeSec);
    return times;
}

TEST(ApproachReplayScene, KeepsOnlyTheChosenTouchdown) {
    const FlightRecord record = recorded(FlightScript::touchAndGo());
    const auto times = touchdowns(record);
    ASSERT_EQ(times.size(), 2u);
    for (const double chosen : times) {
        const auto scene = ApproachReplayScene::make(record, chosen, "C172 \u00b7 LOWI");
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->id, record.id);
        EXPECT_EQ(scene->title, "C172 \u00b7 LOWI");
        ASSERT_TRUE(scene->profile.touchdown);
        EXPECT_EQ(scene->profile.touchdown->t, chosen);
        EXPECT_FALSE(scene->profile.takeoff);  // the window starts in the air
        EXPECT_EQ(scene->profile.startT, scene->replay.startT);
        EXPECT_EQ(scene->flightLines.size(), scene->replay.flightRuns.size());
        EXPECT_EQ(scene->approachLines.size(), scene->replay.runs.size());
        EXPECT_EQ(scene->approachLines.front().front().lat, scene->replay.runs.front().front().lat);
        EXPECT_GE(scene->region.latSpan, 0.01);
    }
    // A time that matches no touchdown leaves the window without one; it still opens.
    const auto unmatched = ApproachReplayScene::make(record, times.back() + 0.5, "");
    ASSERT_TRUE(unmatched);
    EXPECT_FALSE(unmatched->profile.touchdown);
}

TEST(ApproachReplayScene, ShowsAnEarlyEndOnlyWhenTheWindowReachesIt) {
    FlightRecord record = recorded(FlightScript::cleanLanding());
    const double touchdown = touchdowns(record).at(0);
    record.interrupted = true;
    // The recording runs on well past the roll-out: the window ends before it does.
    const auto long_ = ApproachReplayScene::make(record, touchdown, "");
    ASSERT_TRUE(long_);
    EXPECT_FALSE(long_->replay.reachesRecordingEnd);
    EXPECT_FALSE(long_->profile.interruptedEnd);

    // Cut just after the touchdown: the window reaches the end of the recording.
    std::erase_if(record.track, [&](const TrackSample& s) { return s.simTimeSec > touchdown + 3; });
    const auto cut = ApproachReplayScene::make(record, touchdown, "");
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->replay.reachesRecordingEnd);
    EXPECT_TRUE(cut->profile.interruptedEnd);
}

TEST(ApproachReplayScene, NeedsTwoUsableSamples) {
    FlightRecord record = recorded(FlightScript::cleanLanding());
    record.track.resize(1);
    EXPECT_FALSE(ApproachReplayScene::make(record, std::nullopt, ""));
}

}  // namespace
}  // namespace jovra
