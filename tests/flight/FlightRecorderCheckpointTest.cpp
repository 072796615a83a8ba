// When the recorder writes its checkpoint, and what it never overwrites.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "flight/FileContents.h"
#include "tests/flight/FlightRecorderTestSupport.h"

namespace {

using namespace jovra;
namespace fs = std::filesystem;
using Kind = FlightEventSnapshot::Kind;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The files of the support folder whose name starts with `prefix`, with their bytes.
std::map<std::string, std::string> filesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) found[name] = entry.is_regular_file() ? readText(entry.path()) : "";
    }
    return found;
}

// A recorder with its wall clock standing, past the departure's climb: the last
// sample, whose sim time the caller moves on.
FlightSample airborneWithTheClockStanding(RecorderHarness& h) {
    h.recorder->wallSeconds = [] { return 0.0; };
    FlightScript script;
    script.departure();
    h.feed(script);
    return script.samples().back();
}

TEST(FlightRecorderCheckpoint, EveryEventIsInTheCheckpointWithinASecond) {
    // Wall time runs with sim time, as in a flight flown live.
    RecorderHarness h;
    double wall = 0;
    h.recorder->wallSeconds = [&] { return wall; };
    // Touchdown and landing fall between two of the ten-second checkpoints.
    FlightScript script;
    script.departure().fly(65, 0).approach().landing(-180, 1.25).stop();
    std::map<Kind, double> seen;
    for (const FlightSample& s : script.samples()) {
        wall = *s.state.simTimeSec;
        h.recorder->ingest(s);
        if (!h.recorder->active()) continue;
        for (const auto& e : h.recorder->active()->events) seen.emplace(e.kind, e.simTimeSec);
        for (const auto& [kind, at] : seen) {
            if (kind == Kind::complete || wall < at + 1) continue;
            const auto checkpoint = h.checkpoint();
            ASSERT_TRUE(checkpoint) << "at " << wall;
            EXPECT_TRUE(std::any_of(checkpoint->events.begin(), checkpoint->events.end(),
                                    [&](const FlightEventSnapshot& e) { return e.kind == kind; }))
                << "event " << int(kind) << " at " << at << " missing at " << wall;
        }
    }
    for (Kind k : {Kind::takeoff, Kind::touchdown, Kind::landingSettled}) EXPECT_TRUE(seen.count(k)) << int(k);
}

TEST(FlightRecorderCheckpoint, EachEventIsInTheCheckpointAtOnceUnlessAFloodOfThemOutrunsTheirBudget) {
    // The wall clock stands, so no periodic checkpoint follows the takeoff's: an event
    // missing from the checkpoint right after its sample would wait for the clock.
    RecorderHarness h;
    double wall = 0;
    h.recorder->wallSeconds = [&] { return wall; };
    FlightScript script;
    script.departure().fly(60, 0).approach();
    script.aircraft.iasKt = script.aircraft.gsKt = 65;
    // Touch-and-goes, each a touchdown, a settled landing and a takeoff.
    for (int i = 0; i < 4; ++i) script.touchdown(-200, 1.3).ground(8, 60).fly(60, 600).approach();
    std::size_t recorded = 0, lagging = 0;
    for (const FlightSample& s : script.samples()) {
        h.recorder->ingest(s);
        if (!h.recorder->active() || h.recorder->active()->events.size() == recorded) continue;
        recorded = h.recorder->active()->events.size();
        const auto checkpoint = h.checkpoint();
        ASSERT_TRUE(checkpoint);
        if (recorded <= 6) {
            EXPECT_EQ(checkpoint->events.size(), recorded) << "at " << *s.state.simTimeSec;
        } else if (checkpoint->events.size() < recorded) {
            ++lagging;
        }
    }
    ASSERT_GE(recorded, 9u);
    // Past six at one wall instant, events wait for the once-a-second spacing...
    EXPECT_GT(lagging, 0u);
    // ...and the next sample a second later writes them all.
    wall += 1;
    FlightSample next = script.samples().back();
    *next.state.simTimeSec += FlightScript::kStepSec;
    h.recorder->ingest(next);
    EXPECT_EQ(h.checkpoint()->events.size(), h.recorder->active()->events.size());
}

TEST(FlightRecorderCheckpoint, AFastSimClockRewritesItAtMostOnceASecondOfWallTime) {
    RecorderHarness h;
    double wall = 0;
    int looks = 0;
    h.recorder->wallSeconds = [&] {
        ++looks;
        return wall;
    };
    FlightScript script;
    script.departure();
    h.feed(script);  // lift-off at 1040: the takeoff's checkpoint
    ASSERT_TRUE(h.checkpoint());
    const auto first = h.checkpoint()->track.size();
    const auto recorded = h.recorder->active()->track.size();
    // Ten sim seconds a sample, the wall clock standing: nothing more is written.
    FlightSample s = script.samples().back();
    double t = *s.state.simTimeSec;
    for (int i = 0; i < 50; ++i) {
        s.state.simTimeSec = t += 10;
        h.recorder->ingest(s);
    }
    EXPECT_GT(looks, 0);
    EXPECT_EQ(h.checkpoint()->track.size(), first);
    EXPECT_EQ(h.recorder->active()->track.size(), recorded + 50);
    // A second later the next sample writes it, with everything recorded.
    wall += 1;
    s.state.simTimeSec = t += 10;
    h.recorder->ingest(s);
    EXPECT_EQ(h.checkpoint()->track.size(), h.recorder->active()->track.size());
}

TEST(FlightRecorderCheckpoint, AFloodCannotGrowTheTrackBeyondItsBound) {
    RecorderHarness h;
    FlightSample s = airborneWithTheClockStanding(h);
    double t = *s.state.simTimeSec;
    for (std::size_t i = 0; i < 2 * FlightRecorder::kMaxTrackPoints; ++i) {
        s.state.simTimeSec = t += 10;
        h.recorder->ingest(s);
    }
    ASSERT_TRUE(h.recorder->active());
    const auto& track = h.recorder->active()->track;
    EXPECT_LE(track.size(), FlightRecorder::kMaxTrackPoints);
    EXPECT_EQ(track.back().simTimeSec, t);
    EXPECT_EQ(track.front().simTimeSec, 1040);
    // The older part thinned, the recent quarter (the approach) still every point.
    for (std::size_t i = 1; i < track.size(); ++i) ASSERT_GT(track[i].simTimeSec, track[i - 1].simTimeSec);
    for (std::size_t i = track.size() - FlightRecorder::kMaxTrackPoints / 4; i < track.size(); ++i)
        ASSERT_EQ(track[i].simTimeSec - track[i - 1].simTimeSec, 10) << i;
    // The largest flight stays readable by the store.
    h.recorder->writePendingCheckpoint();
    EXPECT_LT(fs::file_size(h.store.inProgressURL), kMaxFlightFileBytes);
    EXPECT_TRUE(h.checkpoint());
}

TEST(FlightRecorderCheckpoint, ThinningKeepsTheLargerPeakOfTheIntervalsItJoins) {
    RecorderHarness h;
    // Samples every half second; the vertical speed swings from one track point's
    // interval to the next, so each point's peak is that of its own interval.
    FlightSample s = airborneWithTheClockStanding(h);
    double t = *s.state.simTimeSec;
    const double swingFrom = t + 4;
    for (std::size_t i = 0; i < 2 * (FlightRecorder::kMaxTrackPoints + 1); ++i) {
        s.state.simTimeSec = t += 0.5;
        s.telemetry.vsFpm = float((i / 2) % 2 ? -100 - double(i % 7) : 50);
        h.recorder->ingest(s);
    }
    const auto& track = h.recorder->active()->track;
    ASSERT_LT(track.size(), FlightRecorder::kMaxTrackPoints);
    std::size_t joined = 0;
    for (std::size_t i = 1; i < track.size(); ++i) {
        if (track[i - 1].simTimeSec < swingFrom || track[i].simTimeSec - track[i - 1].simTimeSec == 1) continue;
        ++joined;
        ASSERT_LE(track[i].simTimeSec - track[i - 1].simTimeSec, 3) << i;
        ASSERT_TRUE(track[i].vsPeakFpm) << i;
        EXPECT_LT(*track[i].vsPeakFpm, -99) << i;  // the larger of the swing, never the 50
    }
    EXPECT_GT(joined, 100u);
}

TEST(FlightRecorderCheckpoint, AnOrphanStaysSafeUntilItIsStored) {
    RecorderHarness h;
    std::ofstream(h.store.directory) << "a file where the flights folder belongs";
    h.feed(FlightScript::cleanLanding());
    ASSERT_TRUE(h.recorder->orphanedCheckpoint());
    const std::string orphan = readText(h.store.inProgressURL);

    // The next takeoff cannot store it either: it is set aside, not overwritten.
    FlightScript again(3000);
    again.departure();
    testing::internal::CaptureStderr();
    h.feed(again);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(h.saved.empty());
    const auto aside = filesStartingWith(h.store.inProgressURL.parent_path(), "flight-in-progress.json.orphan-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside.begin()->second, orphan);
    EXPECT_NE(log.find(aside.begin()->first), std::string::npos) << log;
    EXPECT_FALSE(h.recorder->orphanedCheckpoint());
    EXPECT_EQ(h.checkpoint()->id, RecorderHarness::idNumber(2));  // the new flight's own

    // Next start, the store works again: both flights are stored, nothing is left over.
    fs::remove(h.store.directory);
    h.restart().recoverInProgressFlight();
    std::vector<Uuid> ids;
    for (const auto& r : h.store.loadAll()) ids.push_back(r.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<Uuid>{RecorderHarness::idNumber(1), RecorderHarness::idNumber(2)}));
    EXPECT_TRUE(filesStartingWith(h.store.inProgressURL.parent_path(), "flight-in-progress.json.orphan-").empty());
}

TEST(FlightRecorderCheckpoint, ACheckpointThatCannotBeReadIsSetAsideNeverOverwritten) {
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"damaged", "{\"schemaVersion\":1,", "unreadable"},
        {"newer version", "{\"schemaVersion\":2,\"id\":\"x\"}", "newer-version"},
        {"random bytes", std::string("\x8f\x00\xff\x13", 4), "unreadable"},
        {"empty", "", "unreadable"},
        {"larger than any flight", "", "unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderHarness h;
        std::ofstream(h.store.inProgressURL, std::ios::binary) << c.bytes;
        const bool huge = std::string(c.name) == "larger than any flight";
        if (huge) fs::resize_file(h.store.inProgressURL, kMaxFlightFileBytes + 1);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(h.recorder->recoverInProgressFlight());
        const std::string log = testing::internal::GetCapturedStderr();
        h.feed(FlightScript::cleanLanding());
        ASSERT_EQ(h.saved.size(), 1u);

        const auto aside = filesStartingWith(h.store.inProgressURL.parent_path(),
                                             std::string("flight-in-progress.json.") + c.reason + "-");
        ASSERT_EQ(aside.size(), 1u);
        const fs::path kept = h.store.inProgressURL.parent_path() / aside.begin()->first;
        if (huge)
            EXPECT_EQ(fs::file_size(kept), kMaxFlightFileBytes + 1);
        else
            EXPECT_EQ(aside.begin()->second, c.bytes);
        EXPECT_NE(log.find(kept.string()), std::string::npos) << log;
    }
    {  // A folder at the checkpoint's name is moved aside whole, as anything but a file is.
        RecorderHarness h;
        fs::create_directories(h.store.inProgressURL / "inside");
        testing::internal::CaptureStderr();
        h.recorder->recoverInProgressFlight();
        testing::internal::GetCapturedStderr();
        h.feed(FlightScript::cleanLanding());
        ASSERT_EQ(h.saved.size(), 1u);
        const auto aside =
            filesStartingWith(h.store.inProgressURL.parent_path(), "flight-in-progress.json.not-a-file-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(fs::is_directory(h.store.inProgressURL.parent_path() / aside.begin()->first / "inside"));
    }
}

}  // namespace
