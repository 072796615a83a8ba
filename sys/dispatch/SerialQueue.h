#pragma once

#include "sys/dispatch/ThreadPriority.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace jovra {

// Runs work items one at a time, in the order they were posted, on one named
// thread. Destroying the queue lets the work already posted finish first. A work
// item that throws is logged (one line on standard error) and the queue goes on.
class SerialQueue {
public:
    explicit SerialQueue(std::string label, QueuePriority priority = QueuePriority::normal);
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Posts work and returns at once.
    void async(std::function<void()> work);

    // Runs work on the queue and waits for it. Called from the queue's own thread
    // it runs at once instead of waiting for itself.
    void sync(const std::function<void()>& work);

    // The same, waiting at most `limit`: false when the work had not run by then, in
    // which case it still runs once the queue reaches it. For a caller that must not be
    // held by whatever the queue is busy with (quitting).
    bool syncFor(std::function<void()> work, std::chrono::milliseconds limit);

    // Returns when everything posted before it has run.
    void drain();

    // True on the queue's own thread.
    bool isCurrent() const;

    const std::string& label() const;

private:
    struct State;
    struct Completion;
    std::shared_ptr<Completion> post(std::function<void()> work);
    static void runGuarded(const std::string& label, const std::function<void()>& item);
    static void run(const std::shared_ptr<State>& state, QueuePriority priority);
    std::shared_ptr<State> state_;
};

}  // namespace jovra
