// A finished flight the store refuses stays with the recorder until it can be stored.
#include <gtest/gtest.h>

#include <fstream>

#include "flight/FileContents.h"
#include "tests/flight/FlightRecorderTestSupport.h"

namespace {

using namespace jovra;
namespace fs = std::filesystem;
using Kind = FlightEventSnapshot::Kind;

// Saving fails while a file stands where the flights folder belongs.
void blockFlightsFolder(const FlightStore& store) {
    if (fs::exists(store.directory)) fs::rename(store.directory, store.directory.string() + ".away");
    std::ofstream(store.directory) << "in the way";
}
void unblockFlightsFolder(const FlightStore& store) {
    fs::remove(store.directory);
    if (fs::exists(store.directory.string() + ".away")) fs::rename(store.directory.string() + ".away", store.directory);
}

TEST(FlightRecorderUnstored, ARefusedFlightIsStoredCompleteOnceTheStoreTakesItAndTheFailureIsToldOnce) {
    RecorderHarness h;
    std::vector<std::error_code> failures;
    int recoveries = 0;
    h.recorder->onStoreFailed = [&](std::error_code e) { failures.push_back(e); };
    h.recorder->onStoreRecovered = [&] { ++recoveries; };
    const FlightScript script = FlightScript::cleanLanding();
    const auto& samples = script.samples();
    const std::size_t landed = sampleAt(samples, *samples.back().state.simTimeSec - 30);
    h.feed(samples, 0, landed);
    blockFlightsFolder(h.store);
    h.feed(samples, landed);
    const auto lastCheckpoint = h.checkpoint();
    ASSERT_TRUE(lastCheckpoint);
    EXPECT_FALSE(h.recorder->active());
    EXPECT_TRUE(h.saved.empty());
    EXPECT_EQ(h.recorder->unstoredCount(), 1u);
    // Retries that fail again say nothing new and change nothing on disk.
    for (int i = 0; i < 3; ++i) h.recorder->retryUnstored();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0]);
    // Quit tells why it waits.
    ASSERT_EQ(h.recorder->unstoredFlights().size(), 1u);
    EXPECT_EQ(h.recorder->unstoredFlights()[0].error, failures[0]);
    EXPECT_EQ(recoveries, 0);
    ASSERT_TRUE(h.checkpoint());
    EXPECT_EQ(h.checkpoint()->track.size(), lastCheckpoint->track.size());

    unblockFlightsFolder(h.store);
    h.recorder->retryUnstored();
    EXPECT_EQ(h.recorder->unstoredCount(), 0u);
    EXPECT_EQ(recoveries, 1);  // and said once: the next retries have nothing to tell
    h.recorder->retryUnstored();
    EXPECT_EQ(recoveries, 1);
    ASSERT_EQ(h.saved.size(), 1u);
    const auto flights = h.store.loadAll();
    ASSERT_EQ(flights.size(), 1u);
    EXPECT_FALSE(flights[0].interrupted);
    EXPECT_TRUE(flights[0].endedAt);
    EXPECT_EQ(flights[0].events.back().kind, Kind::complete);
    EXPECT_EQ(flights[0].track.size(), h.saved[0].track.size());
    EXPECT_FALSE(h.store.hasInProgress());
    EXPECT_EQ(h.recorder->lastCompletedFlightID(), flights[0].id);

    // A store that works again may fail again later, and that is told again.
    blockFlightsFolder(h.store);
    FlightScript later(*samples.back().state.simTimeSec + 100);
    later.departure().fly(60, 0).approach().landing(-180, 1.25).stop();
    h.feed(later);
    EXPECT_EQ(failures.size(), 2u);
    unblockFlightsFolder(h.store);
    h.recorder->retryUnstored();
    EXPECT_EQ(h.store.loadAll().size(), 2u);
    EXPECT_EQ(recoveries, 2);

    // A restart finds nothing left to salvage, and the stored flight stays as it is.
    const std::string stored = readWholeFile(h.store.fileFor(flights[0].id)).value_or("");
    h.restart().recoverInProgressFlight();
    EXPECT_EQ(readWholeFile(h.store.fileFor(flights[0].id)).value_or("-"), stored);
}

TEST(FlightRecorderUnstored, AFlightStillRefusedAtTheNextTakeoffIsStoredLaterAndItsSetAsideCheckpointNeverReplacesIt) {
    RecorderHarness h;
    const FlightScript script = FlightScript::cleanLanding();
    blockFlightsFolder(h.store);
    h.feed(script);
    ASSERT_EQ(h.recorder->unstoredCount(), 1u);
    // The next flight takes off with the store still refusing: the first one's
    // checkpoint goes aside, out of the new flight's way.
    FlightScript second(*script.samples().back().state.simTimeSec + 100);
    second.departure();
    h.feed(second);
    ASSERT_TRUE(h.recorder->active());
    EXPECT_EQ(h.store.orphans().size(), 1u);

    unblockFlightsFolder(h.store);
    h.recorder->retryUnstored();
    ASSERT_EQ(h.saved.size(), 1u);
    const fs::path file = h.store.fileFor(h.saved[0].id);
    const std::string stored = readWholeFile(file).value_or("");
    ASSERT_FALSE(stored.empty());
    // The new flight's checkpoint is untouched; the one set aside for the stored flight
    // goes with its storing.
    ASSERT_TRUE(h.checkpoint());
    EXPECT_EQ(h.checkpoint()->id, h.recorder->active()->id);
    EXPECT_TRUE(h.store.orphans().empty());
    h.restart().recoverInProgressFlight();
    EXPECT_EQ(readWholeFile(file).value_or("-"), stored);
}

// Still refused at quit: the flight goes beside the checkpoint, where the next start
// stores it from (enough when only the flights folder cannot be written); where that
// cannot be written either, the log names the flight that is lost.
TEST(FlightRecorderUnstored, AtQuitAFlightStillRefusedIsKeptForTheNextStartOrLoggedAsDropped) {
    RecorderHarness h;
    blockFlightsFolder(h.store);
    h.feed(FlightScript::cleanLanding());
    const auto waiting = h.recorder->unstoredFlights();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].id, RecorderHarness::idNumber(1));
    EXPECT_EQ(waiting[0].simStartSec, 1040);
    EXPECT_EQ(waiting[0].simEndSec, 1424.5);
    EXPECT_TRUE(waiting[0].endedAt);
    h.recorder->keepUnstoredForNextStart();
    EXPECT_EQ(h.recorder->unstoredCount(), 0u);
    unblockFlightsFolder(h.store);
    h.restart().recoverInProgressFlight();
    const auto stored = h.store.loadAll();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, waiting[0].id);
    EXPECT_EQ(stored[0].endedAt, waiting[0].endedAt);  // stored as it was finished
    EXPECT_EQ(stored[0].simEndSec, 1424.5);
    EXPECT_EQ(stored[0].events.back().kind, Kind::complete);
    EXPECT_FALSE(stored[0].interrupted);
    EXPECT_TRUE(h.store.orphans().empty());
    EXPECT_FALSE(h.store.hasInProgress());

    RecorderHarness nowhere;
    nowhere.store.inProgressURL = nowhere.temp.path() / "missing" / "flight-in-progress.json";
    blockFlightsFolder(nowhere.store);
    nowhere.restart();
    nowhere.feed(FlightScript::cleanLanding());
    ASSERT_EQ(nowhere.recorder->unstoredCount(), 1u);
    ::testing::internal::CaptureStderr();
    nowhere.recorder->keepUnstoredForNextStart();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("flight 00000000-0000-4000-8000-000000000001 (started 2026-03-14T09:00:00Z, ended "
                       "2026-03-14T09:01:00Z, sim time 1040.0 to 1424.5 s) is dropped: it could not be stored"),
              std::string::npos)
        << log;
    EXPECT_EQ(nowhere.recorder->unstoredCount(), 0u);

    // The next flight, in progress at quit, cannot be checkpointed either: Quit counts it
    // as not saved, and the log drops it in the same words as a finished one.
    FlightScript next(1500);
    next.departure();
    nowhere.feed(next);
    ASSERT_TRUE(nowhere.recorder->active());
    ::testing::internal::CaptureStderr();
    nowhere.recorder->writePendingCheckpoint();
    const auto inTheAir = nowhere.recorder->unstoredFlights();
    ASSERT_EQ(inTheAir.size(), 1u);
    EXPECT_EQ(inTheAir[0].id, RecorderHarness::idNumber(2));
    EXPECT_TRUE(inTheAir[0].inProgress);
    EXPECT_EQ(inTheAir[0].error, std::errc::no_such_file_or_directory);  // its checkpoint's folder is missing
    EXPECT_FALSE(inTheAir[0].endedAt);
    EXPECT_EQ(inTheAir[0].simEndSec, 1659.0);
    nowhere.recorder->keepUnstoredForNextStart();
    const std::string inProgress = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(inProgress.find("flight 00000000-0000-4000-8000-000000000002 (started 2026-03-14T09:02:00Z, ended -, "
                              "sim time 1540.0 to 1659.0 s) is dropped: it is in progress and could not be written"),
              std::string::npos)
        << inProgress;

    // A flight in the air whose checkpoints are written is saved as far as it went.
    RecorderHarness fine;
    fine.feed(next);
    ASSERT_TRUE(fine.recorder->active());
    EXPECT_TRUE(fine.recorder->unstoredFlights().empty());
}

}  // namespace
