// What the start-up salvage finds beside the flights that is not what it seems: links
// planted at the names it reads, a flight cut off while it was kept at quit, and a
// quit that comes while it works; and what many large leftovers cost it.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <fstream>

#include "flight/FlightRecordJson.h"
#include "tests/flight/FlightRecorderTestSupport.h"

namespace {

using namespace jovra;
namespace fs = std::filesystem;
using Kind = FlightEventSnapshot::Kind;

FlightRecord flown(int n, bool completed) {
    FlightRecord r;
    r.id = RecorderHarness::idNumber(n);
    r.simStartSec = 10;
    r.events.push_back({Kind::takeoff, 10, TrackSample{}, std::nullopt, std::nullopt});
    TrackSample last;
    last.simTimeSec = 70;
    r.track = {last};
    if (completed) {
        r.events.push_back({Kind::complete, 130, TrackSample{}, std::nullopt, std::nullopt});
        r.endedAt = WallDate{std::chrono::hours{1}};
        r.simEndSec = 130;
    }
    return r;
}

void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in `folder`, without the time a set-aside name ends in.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename();
        if (const auto stamp = name.rfind("-20"); stamp != std::string::npos && name.find(".not-a-file") < stamp)
            name = name.substr(0, stamp);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Another user's flight, linked in at the checkpoint's name or at a set-aside one's and
// the link then removed, would have been copied into this user's flights.
TEST(FlightRecorderSalvage, ALinkAtTheCheckpointOrASetAsideNameIsSetAsideNeverFollowed) {
    const std::string orphanName = "flight-in-progress.json.orphan-20260314T090000Z-" + flown(2, true).id.text();
    for (const bool atCheckpoint : {true, false}) {
        RecorderHarness h;
        const fs::path support = h.store.inProgressURL.parent_path();
        const fs::path elsewhere = h.temp.path() / "someone-else.json";
        const std::string theirs = encodeFlightRecord(flown(2, true));
        writeText(elsewhere, theirs);
        const fs::path link = atCheckpoint ? h.store.inProgressURL : support / orphanName;
        fs::create_symlink(elsewhere, link);

        testing::internal::CaptureStderr();
        EXPECT_FALSE(h.recorder->recoverInProgressFlight());
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(h.saved.empty()) << atCheckpoint;
        EXPECT_TRUE(h.store.loadAll().empty()) << atCheckpoint;
        EXPECT_FALSE(h.recorder->resumeCandidate()) << atCheckpoint;
        EXPECT_FALSE(h.recorder->orphanedCheckpoint()) << atCheckpoint;
        EXPECT_EQ(readText(elsewhere), theirs);
        const std::string kept = link.filename().string() + ".not-a-file";
        EXPECT_EQ(namesIn(support), std::vector<std::string>{kept}) << atCheckpoint;
        for (const auto& entry : fs::directory_iterator(support)) EXPECT_TRUE(entry.is_symlink());

        // Kept as it is, and not taken up again at the next start.
        h.restart().recoverInProgressFlight();
        EXPECT_EQ(namesIn(support), std::vector<std::string>{kept}) << atCheckpoint;
        EXPECT_TRUE(h.store.loadAll().empty()) << atCheckpoint;
    }
}

// Killed while a flight that could not be stored was being kept for the next start:
// the whole flight lies in the write's temporary file beside the checkpoint, which
// holds an older part of it.
TEST(FlightRecorderSalvage, AFlightCutOffWhileItWasKeptAtQuitIsStoredWhole) {
    RecorderHarness h;
    const FlightRecord whole = flown(1, true);
    ASSERT_FALSE(h.store.writeInProgress(flown(1, false)));
    const fs::path support = h.store.inProgressURL.parent_path();
    writeText(support / (".flight-in-progress.json.orphan-20260314T090000Z-" + whole.id.text() + ".tmp-Ab12Cd"),
              encodeFlightRecord(whole));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(h.recorder->recoverInProgressFlight());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.store.loadAll(), std::vector<FlightRecord>{whole});
    EXPECT_EQ(namesIn(support), std::vector<std::string>{"Flights"});
    EXPECT_FALSE(h.recorder->orphanedCheckpoint());
}

// Quit while the salvage works: it ends before its next file, leaving the rest as it
// was for the next start, which finishes it.
TEST(FlightRecorderSalvage, AStopEndsTheSalvageBeforeItsNextFileAndTheNextStartDoesTheRest) {
    RecorderHarness h;
    fs::create_directories(h.store.directory);
    for (int n = 1; n <= 2; ++n)
        writeText(h.store.directory / ("." + flown(n, true).id.text() + ".json.tmp-aaaaa" + char('0' + n)),
                  encodeFlightRecord(flown(n, true)));
    ASSERT_FALSE(h.store.writeOrphan(flown(3, true)));
    ASSERT_FALSE(h.store.writeOrphan(flown(4, true)));
    ASSERT_FALSE(h.store.writeInProgress(flown(5, false)));
    const fs::path support = h.store.inProgressURL.parent_path();
    const std::vector<std::string> setAside = namesIn(support);
    // The quit comes, from another thread, as the first leftover write is stored.
    h.recorder->onFlightSaved = [&](const FlightRecord& r) {
        h.saved.push_back(r);
        h.store.requestStop();
    };

    testing::internal::CaptureStderr();
    EXPECT_FALSE(h.recorder->recoverInProgressFlight());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.saved.size(), 1u);
    // Neither kept flight nor the checkpoint was touched, and no flight may overwrite it.
    EXPECT_EQ(namesIn(support), setAside);
    EXPECT_EQ(h.store.load(h.store.inProgressURL), FlightStore::LoadResult(flown(5, false)));
    EXPECT_TRUE(h.recorder->orphanedCheckpoint());
    EXPECT_TRUE(h.store.loadAll().empty());  // a stopped store reads no more flights

    h.store.stopping = std::stop_source();
    testing::internal::CaptureStderr();
    const auto recovered = h.restart().recoverInProgressFlight();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->id, flown(5, false).id);
    EXPECT_EQ(h.store.loadAll().size(), 5u);
    EXPECT_EQ(namesIn(support), std::vector<std::string>{"Flights"});
}

// Bytes the heap has handed out and not taken back, over every arena and mapped chunk.
std::ptrdiff_t heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<std::ptrdiff_t>(info.uordblks + info.hblkhd);
}

// The most heap the salvage of `count` whole flights of `points` track points, left by
// writes cut off in the flights folder, holds beyond what was in use before it, as it
// tells each flight stored.
std::ptrdiff_t heldBySalvage(int count, int points) {
    RecorderHarness h;
    fs::create_directories(h.store.directory);
    for (int n = 1; n <= count; ++n) {
        FlightRecord r = flown(n, true);
        r.track.resize(std::size_t(points));
        for (int i = 0; i < points; ++i) r.track[std::size_t(i)].simTimeSec = 10 + i;
        r.summary.trackSampleCount = points;
        writeText(h.store.directory / ("." + r.id.text() + ".json.tmp-kill0" + char('0' + n % 10)),
                  encodeFlightRecord(r));
    }
    std::ptrdiff_t most = 0;
    const std::ptrdiff_t before = heapInUse();
    h.recorder->onFlightSaved = [&](const FlightRecord&) { most = std::max(most, heapInUse() - before); };
    testing::internal::CaptureStderr();
    h.recorder->recoverInProgressFlight();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.store.loadAll().size(), std::size_t(count));
    return most;
}

// A kill during Quit's writes can leave many whole flights, each as large as the recorder
// writes: the salvage stores them one at a time, so ten cost it no more than one.
TEST(FlightRecorderSalvage, TenLeftoverWritesHoldNoMoreThanOne) {
    constexpr int kPoints = 10'000;
    heldBySalvage(1, kPoints);  // the reader's buffers, kept per thread, grow to the size first
    const std::ptrdiff_t one = heldBySalvage(1, kPoints);
    const std::ptrdiff_t flight = std::ptrdiff_t(kPoints * sizeof(TrackSample));
    if (one < flight) GTEST_SKIP() << "the heap's use cannot be read here (another allocator)";
    EXPECT_LT(heldBySalvage(10, kPoints), one + flight / 2) << "one leftover held " << one << " bytes";
}

}  // namespace
