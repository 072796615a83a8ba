// The review's start in a folder an earlier run left work in.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>

#include "flight/FlightRecordJson.h"
#include "review/PilotReview.h"
#include "sys/dispatch/MainQueue.h"
#include "tests/flight/FlightRecorderTestSupport.h"

namespace jovra {
namespace {

// Every stored flight is read once at start, however many flights the salvage stores
// first: each stored leftover used to read the whole folder again.
TEST(PilotReviewStart, StoredFlightsAreReadOnceAfterTheSalvage) {
    MainQueue::install(std::make_shared<ManualMainQueue>());
    TempDir temp;
    const std::filesystem::path folder = temp.path() / "JOVRA Desktop";
    const FlightStore store = FlightStore::inSupportFolder(folder);
    FlightRecord earlier;
    earlier.id = RecorderHarness::idNumber(100);
    ASSERT_FALSE(store.save(earlier));
    for (int n = 1; n <= 3; ++n) {
        FlightRecord leftover;
        leftover.id = RecorderHarness::idNumber(n);
        leftover.startedAt = WallDate{std::chrono::hours{n}};
        std::ofstream(store.directory / ("." + leftover.id.text() + ".json.tmp-left0" + char('0' + n)))
            << encodeFlightRecord(leftover);
    }
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, store.directory.c_str(), IN_OPEN), 0);

    auto review = PilotReview::create(folder);
    review->drain();
    EXPECT_EQ(review->current().flightCount, 4);

    int reads = 0;
    alignas(inotify_event) char events[16384];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && store.fileFor(earlier.id).filename() == event->name) ++reads;
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(reads, 1);
    MainQueue::install(nullptr);
}

}  // namespace
}  // namespace jovra
