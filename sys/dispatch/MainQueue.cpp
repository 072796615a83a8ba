#include "sys/dispatch/MainQueue.h"

#include <chrono>

namespace jovra {

namespace {

std::mutex& installMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<MainQueue>& installedQueue() {
    static std::shared_ptr<MainQueue> queue;
    return queue;
}

}  // namespace

void MainQueue::install(std::shared_ptr<MainQueue> queue) {
    std::lock_guard lock(installMutex());
    installedQueue() = std::move(queue);
}

std::shared_ptr<MainQueue> MainQueue::installed() {
    std::lock_guard lock(installMutex());
    return installedQueue();
}

bool MainQueue::post(std::function<void()> work) {
    auto queue = installed();
    if (!queue) return false;
    queue->async(std::move(work));
    return true;
}

void ManualMainQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    wake_.notify_all();
}

std::size_t ManualMainQueue::runPending() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> item;
        {
            std::lock_guard lock(mutex_);
            if (work_.empty()) return ran;
            item = std::move(work_.front());
            work_.pop_front();
        }
        item();
        ++ran;
    }
}

std::size_t ManualMainQueue::waitAndRun(double timeoutSec) {
    {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::duration<double>(timeoutSec), [&] { return !work_.empty(); });
    }
    return runPending();
}

void ManualMainQueue::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopRequested_ || !work_.empty(); });
            if (stopRequested_ && work_.empty()) {
                stopRequested_ = false;
                return;
            }
        }
        runPending();
    }
}

void ManualMainQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
}

std::size_t ManualMainQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return work_.size();
}

}  // namespace jovra
