#include "sys/dispatch/StrictTimer.h"

#include "sys/dispatch/Uptime.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <mutex>
#include <thread>
#include <time.h>

namespace jovra {

struct StrictTimer::State {
    std::string label;
    double intervalNs = 0;
    long long firstNs = 0;
    std::function<void()> handler;
    QueuePriority priority = QueuePriority::userInteractive;
    std::atomic<bool> cancelled{false};
    std::atomic<long long> skipped{0};
    std::mutex joinMutex;
    std::thread thread;
    std::thread::id threadId;
};

namespace {

// A cancel must not wait for a long interval to end, so sleeps are cut into slices.
constexpr long long sliceNs = 50'000'000;

void sleepUntil(long long deadlineNs) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadlineNs / 1'000'000'000LL);
    ts.tv_nsec = static_cast<long>(deadlineNs % 1'000'000'000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
}

}  // namespace

void StrictTimer::run(const std::shared_ptr<State>& s) {
    configureCurrentThread(s->label, s->priority);
    long long tick = 0;
    for (;;) {
        // Deadlines come from the tick count, never from adding intervals up, so
        // rounding never accumulates into drift.
        const long long deadline = s->firstNs + std::llround(static_cast<double>(tick) * s->intervalNs);
        for (;;) {
            if (s->cancelled.load(std::memory_order_acquire)) return;
            const long long now = uptimeNanoseconds();
            if (now >= deadline) break;
            sleepUntil(deadline - now > sliceNs ? now + sliceNs : deadline);
        }
        if (s->cancelled.load(std::memory_order_acquire)) return;
        s->handler();

        // Next deadline strictly after now: missed ones are counted, not fired.
        const long long now = uptimeNanoseconds();
        long long next = tick + 1;
        const long long due = static_cast<long long>(std::floor(static_cast<double>(now - s->firstNs) / s->intervalNs));
        if (due >= next) {
            s->skipped.fetch_add(due - next + 1, std::memory_order_relaxed);
            next = due + 1;
        }
        tick = next;
    }
}

StrictTimer::StrictTimer(std::string label, double intervalSec, double firstDeadline, std::function<void()> handler,
                         QueuePriority priority)
    : state_(std::make_shared<State>()) {
    state_->label = std::move(label);
    state_->intervalNs = std::max(intervalSec, 1e-6) * 1e9;
    state_->firstNs = std::llround(firstDeadline * 1e9);
    state_->handler = std::move(handler);
    state_->priority = priority;
    std::lock_guard lock(state_->joinMutex);
    state_->thread = std::thread([s = state_] { run(s); });
    state_->threadId = state_->thread.get_id();
}

StrictTimer::~StrictTimer() { cancel(); }

void StrictTimer::cancel() {
    state_->cancelled.store(true, std::memory_order_release);
    std::lock_guard lock(state_->joinMutex);
    if (!state_->thread.joinable()) return;
    if (std::this_thread::get_id() == state_->threadId)
        state_->thread.detach();  // the running handler returns into a loop that now ends
    else
        state_->thread.join();
}

long long StrictTimer::skippedDeadlines() const { return state_->skipped.load(std::memory_order_relaxed); }

}  // namespace jovra
