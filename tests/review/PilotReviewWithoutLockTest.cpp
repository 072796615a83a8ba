// Reviews that record where the folder's lock cannot be had: on a file system without
// locks, or when another takes the lock while one records without it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "flight/FileContents.h"
#include "tests/review/PilotReviewFixture.h"

namespace jovra {
namespace {

namespace fs = std::filesystem;
using Kind = PilotReview::StorageProblem::Kind;

// flock as on a file system without locks, while `noLocks` says so.
std::atomic<bool> noLocks{true};
int lockUnlessNoLocks(int fd) {
    if (noLocks) {
        errno = ENOLCK;
        return -1;
    }
    return RecorderLock::tryExclusive(fd);
}

// A process that runs until it is ended: another recorder's, as far as checkpoints go.
class OtherProcess {
public:
    OtherProcess() : pid_(::fork()) {
        if (pid_ == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~OtherProcess() { end(); }
    void end() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    CheckpointWriter writer() const {
        CheckpointWriter writer = CheckpointWriter::current();
        writer.pid = pid_;
        return writer;
    }

private:
    pid_t pid_;
};

struct PilotReviewWithoutLock : PilotReviewTest {
    void SetUp() override {
        PilotReviewTest::SetUp();
        noLocks = true;
    }
};

// One that records without the lock and finds that another took it stays the recorder
// until its flight in the air is stored (at once when none is), then steps down: it
// takes no new flight, leaves the link, and says why. The flight is stored once, whole.
// Once the other is gone, it records again.
TEST_F(PilotReviewWithoutLock, StepsDownOnceItsFlightInTheAirIsStored) {
    const FlightScript flight = FlightScript::cleanLanding();
    const auto& samples = flight.samples();
    const std::size_t inTheAir = samples.size() / 2;
    for (const bool flying : {true, false}) {
        SCOPED_TRACE(flying ? "a flight in the air" : "none in the air");
        TempDir here;
        folder = here.path() / "JOVRA Desktop";
        noLocks = true;
        testing::internal::CaptureStderr();
        auto review = PilotReview::create(folder, lockUnlessNoLocks);
        std::mutex heardLock;
        std::vector<Kind> heard;
        review->setStorageProblemHandler([&](const PilotReview::StorageProblem& p) {
            std::lock_guard guard(heardLock);
            heard.push_back(p.kind);
        });
        if (flying) ingest(*review, samples, 0, inTheAir);
        settle(*review);

        noLocks = false;
        auto holder = PilotReview::create(folder);
        holder->drain();
        ASSERT_TRUE(holder->recordsFlights());
        review->recordWhenFree();
        settle(*review);
        EXPECT_EQ(review->recordsFlights(), flying);
        EXPECT_EQ(review->leavesLinkToAnother(), !flying);
        if (flying) {
            ingest(*review, samples, inTheAir);
            review->recordWhenFree();
            settle(*review);
        }
        EXPECT_FALSE(review->recordsFlights());
        EXPECT_TRUE(review->leavesLinkToAnother());
        // A new flight is the holder's, which has the link now.
        ingest(*review, FlightScript(5000).departure().fly(60, 0).approach().landing(-180, 1.25).stop().samples());
        review->drain();
        const auto stored = store().loadAll();
        ASSERT_EQ(stored.size(), flying ? 1u : 0u);
        if (flying) {
            EXPECT_EQ(stored[0].track.size(), recordFlights(samples).at(0).track.size());
            EXPECT_FALSE(stored[0].interrupted);
        }
        EXPECT_FALSE(store().hasInProgress());
        {
            std::lock_guard guard(heardLock);
            EXPECT_EQ(heard, std::vector<Kind>{Kind::folderInUse});
        }

        holder.reset();
        review->recordWhenFree();
        ingest(*review, samples);
        review->drain();
        EXPECT_TRUE(review->recordsFlights());
        EXPECT_FALSE(review->leavesLinkToAnother());
        EXPECT_EQ(store().loadAll().size(), flying ? 2u : 1u);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("another process records flights in " + folder.string() + "; this one records none"),
                  std::string::npos)
            << err;
    }
}

// Two recorders without the lock on one folder, as two computers on a file system
// without locks, and a third instance waiting with no flight of its own: each keeps its
// own checkpoint. The third takes up the checkpoint of one ended in the air (every point
// of it), never that of one still flying, and goes on with the flight when it gets the
// simulator; every flight is stored once, and a later start finds nothing left.
TEST_F(PilotReviewWithoutLock, TwoRecordersNeverShareACheckpoint) {
    OtherProcess first;
    OtherProcess second;
    const FlightScript script = FlightScript::cleanLanding();
    const auto& samples = script.samples();
    const std::size_t killed = samples.size() / 2;
    FlightScript other(5000);
    other.departure().fly(60, 0).approach().landing(-180, 1.25).stop();
    const std::size_t inTheAir = other.samples().size() / 2;

    auto ended = PilotReview::create(folder, lockUnlessNoLocks, first.writer());
    auto flying = PilotReview::create(folder, lockUnlessNoLocks, second.writer());
    ingest(*ended, samples, 0, killed);
    ingest(*flying, other.samples(), 0, inTheAir);
    settle(*ended);
    settle(*flying);
    auto waiting = PilotReview::create(folder, lockUnlessNoLocks);
    waiting->drain();
    EXPECT_TRUE(store().loadAll().empty());

    const fs::path endedCheckpoint = store().withCheckpointOf(first.writer().tag()).inProgressURL;
    const fs::path flyingCheckpoint = store().withCheckpointOf(second.writer().tag()).inProgressURL;
    const auto lastCheckpoint = store().loadLeftover(endedCheckpoint);
    ASSERT_TRUE(std::holds_alternative<FlightRecord>(lastCheckpoint));
    const FlightRecord& endedFlight = std::get<FlightRecord>(lastCheckpoint);
    const auto flyingBytes = readWholeFile(flyingCheckpoint);
    ASSERT_TRUE(flyingBytes);
    ended.reset();  // as if killed: no quit, the checkpoint stays
    first.end();

    waiting->takeUpEndedRecorders();
    settle(*waiting);
    auto stored = store().loadAll();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, endedFlight.id);
    EXPECT_EQ(stored[0].track, endedFlight.track);
    EXPECT_FALSE(fs::exists(endedCheckpoint));
    EXPECT_EQ(readWholeFile(flyingCheckpoint), flyingBytes);

    // The simulator is the waiting one's now: the flight goes on there, and so does the
    // other recorder's.
    ingest(*waiting, samples, killed);
    ingest(*flying, other.samples(), inTheAir);
    waiting->drain();
    flying->drain();
    stored = store().loadAll();
    ASSERT_EQ(stored.size(), 2u);
    const auto resumed = std::find_if(stored.begin(), stored.end(), [&](auto& f) { return f.id == endedFlight.id; });
    ASSERT_NE(resumed, stored.end());
    EXPECT_FALSE(resumed->interrupted);
    EXPECT_TRUE(std::equal(endedFlight.track.begin(), endedFlight.track.end(), resumed->track.begin()));
    EXPECT_FALSE(fs::exists(flyingCheckpoint));
    EXPECT_TRUE(store().checkpointWriterTags().empty());

    auto later = PilotReview::create(folder, lockUnlessNoLocks);
    later->drain();
    EXPECT_EQ(store().loadAll().size(), 2u);
}

}  // namespace
}  // namespace jovra
