#include "sys/dispatch/SerialQueue.h"
#include "sys/text/EscapedControls.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <deque>
#include <mutex>
#include <thread>

namespace jovra {

// The worker thread shares this with the queue object, so that a queue destroyed
// from inside one of its own work items can let its thread finish on its own.
struct SerialQueue::State {
    std::string label;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool stopping = false;
    std::thread thread;
    std::thread::id threadId;
};

SerialQueue::SerialQueue(std::string label, QueuePriority priority) : state_(std::make_shared<State>()) {
    state_->label = std::move(label);
    std::unique_lock lock(state_->mutex);
    state_->thread = std::thread([state = state_, priority] { run(state, priority); });
    state_->threadId = state_->thread.get_id();
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_one();
    if (isCurrent())
        state_->thread.detach();
    else
        state_->thread.join();
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(state_->mutex);
        state_->work.push_back(std::move(work));
    }
    state_->wake.notify_one();
}

// Told when a work item has run; shared, so a caller that stopped waiting may leave first.
struct SerialQueue::Completion {
    std::mutex mutex;
    std::condition_variable signal;
    bool done = false;
};

std::shared_ptr<SerialQueue::Completion> SerialQueue::post(std::function<void()> work) {
    auto completion = std::make_shared<Completion>();
    async([completion, work = std::move(work)] {
        // Signals even when the work throws, so the caller never waits for ever.
        struct Signal {
            Completion& completion;
            ~Signal() {
                std::lock_guard lock(completion.mutex);
                completion.done = true;
                completion.signal.notify_one();
            }
        } signal{*completion};
        work();
    });
    return completion;
}

void SerialQueue::sync(const std::function<void()>& work) {
    if (isCurrent()) {
        work();
        return;
    }
    const auto completion = post(work);
    std::unique_lock lock(completion->mutex);
    completion->signal.wait(lock, [&] { return completion->done; });
}

bool SerialQueue::syncFor(std::function<void()> work, std::chrono::milliseconds limit) {
    if (isCurrent()) {
        work();
        return true;
    }
    const auto completion = post(std::move(work));
    std::unique_lock lock(completion->mutex);
    return completion->signal.wait_for(lock, limit, [&] { return completion->done; });
}

void SerialQueue::drain() {
    sync([] {});
}

bool SerialQueue::isCurrent() const {
    std::lock_guard lock(state_->mutex);
    return std::this_thread::get_id() == state_->threadId;
}

const std::string& SerialQueue::label() const { return state_->label; }

void SerialQueue::runGuarded(const std::string& label, const std::function<void()>& item) {
    // An exception leaving a work item would end the whole process; one failed item
    // is reported and the queue goes on with the next.
    try {
        item();
    } catch (const std::exception& error) {
        // A parser's message may quote the bytes it was given.
        std::fprintf(stderr, "JOVRA Desktop: a task on %s failed: %s\n", label.c_str(),
                     escapedControls(error.what()).c_str());
    } catch (...) {
        std::fprintf(stderr, "JOVRA Desktop: a task on %s failed\n", label.c_str());
    }
}

void SerialQueue::run(const std::shared_ptr<State>& state, QueuePriority priority) {
    configureCurrentThread(state->label, priority);
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || !state->work.empty(); });
        if (state->work.empty()) return;  // stopping, and everything posted has run
        auto item = std::move(state->work.front());
        state->work.pop_front();
        lock.unlock();
        runGuarded(state->label, item);
        item = nullptr;  // release what the work captured before taking the lock again
        lock.lock();
    }
}

}  // namespace jovra
