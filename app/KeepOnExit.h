#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace jovra {

// What an exit() past the event loop still does. Qt's X11 platform ends the process
// with exit(1) when the X server goes away ("The X11 connection broke"), past
// aboutToQuit, from the event loop or from whichever thread's Xlib connection (the
// hot keys') notices first: the flights not saved are still kept for the next start
// or logged, as at SIGTERM.
//
// Two exits may race: a second thread's exit waits until the first has kept the
// flights rather than end the process halfway through. Quit's own teardown keeps them
// itself, so an exit from within it neither keeps them again nor waits for a keeping on
// another thread, which waits for that same teardown.
class KeepOnExit {
public:
    // The process's one instance, with its exit handlers installed.
    static KeepOnExit& process();

    // What an exit runs, once at most, until unwatch().
    void watch(std::function<void()> keep);
    // Returns once a keeping under way has ended; an exit from then on keeps nothing.
    void unwatch();
    // The calling thread runs Quit's teardown from now on.
    void tearingDownHere() { teardown_ = std::this_thread::get_id(); }

    // The exit handlers, in the order they run.
    void keep();
    void await();

private:
    std::mutex keeping_;
    std::function<void()> keep_;
    std::atomic<std::thread::id> teardown_{};
};

}  // namespace jovra
