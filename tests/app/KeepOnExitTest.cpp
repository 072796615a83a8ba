#include "app/KeepOnExit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <semaphore>
#include <thread>

using namespace jovra;

// The X server gone during Quit's teardown: another thread's exit keeps the flights,
// which waits for that teardown, and then the teardown's own thread exits as well. Its
// exit goes on at once rather than wait for the other, which would wait for ever.
TEST(KeepOnExit, AnExitFromWithinTheTeardownDoesNotWaitForAKeepingThatWaitsForIt) {
    KeepOnExit exits;
    std::counting_semaphore<2> teardownEnded{0};
    std::promise<void> keeping;
    exits.watch([&] {
        keeping.set_value();
        teardownEnded.acquire();
    });
    std::promise<void> teardownExited;
    std::thread teardown([&] {
        exits.tearingDownHere();
        std::thread other([&] { exits.keep(); });
        keeping.get_future().wait();
        exits.keep();
        exits.await();
        teardownExited.set_value();
        teardownEnded.release();
        other.join();
    });
    const bool exited = teardownExited.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!exited) teardownEnded.release();  // lets both threads end
    teardown.join();
    EXPECT_TRUE(exited);
}
