#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace jovra {

// The main thread's work queue: background work reports back to the models by
// posting here. The application installs an event-loop implementation; tests and
// headless runs install a ManualMainQueue and run it themselves.
class MainQueue {
public:
    virtual ~MainQueue() = default;

    // Posts work to run later on the main thread; callable from any thread.
    virtual void async(std::function<void()> work) = 0;

    // Makes `queue` the process's main queue (none uninstalls it).
    static void install(std::shared_ptr<MainQueue> queue);
    static std::shared_ptr<MainQueue> installed();

    // Posts to the installed main queue. Without one the work is dropped and false
    // is returned, as for a process that is shutting down.
    static bool post(std::function<void()> work);
};

// A main queue that runs only when asked: tests call runPending() to deliver what
// was posted, headless runs call run() until stop().
class ManualMainQueue final : public MainQueue {
public:
    void async(std::function<void()> work) override;

    // Runs what is queued, including work posted while running, until the queue
    // is empty. Returns how many items ran.
    std::size_t runPending();

    // Waits up to `timeoutSec` for work to arrive, then runs what is pending.
    // Returns how many items ran.
    std::size_t waitAndRun(double timeoutSec);

    // Runs posted work as it arrives until stop() is called (from any thread).
    void run();
    void stop();

    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    bool stopRequested_ = false;
};

}  // namespace jovra
