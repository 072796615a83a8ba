// Waiting for what a test expects, never for a fixed time.
#pragma once

#include <chrono>
#include <thread>

namespace jovra::test {

// How long a test waits for what it expects before it gives up. A passing test waits
// only as long as its condition takes, so this need only outlast the slowest machine
// that runs the suite: a brand-new one (GStreamer scanning its plug-ins for the first
// time) with every core busy.
inline constexpr std::chrono::milliseconds kPatience{90'000};

// Polls `done` until it holds or `patience` has passed, running `between` after each
// miss: a Qt test passes its event loop, a queue test its queue.
template <class Done, class Between>
bool eventually(Done&& done, Between&& between, std::chrono::milliseconds patience = kPatience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return done();
        between();
    }
    return true;
}

// The same, resting a moment between polls: for the work of other threads and processes.
template <class Done>
bool eventually(Done&& done) {
    return eventually(done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
}

}  // namespace jovra::test
