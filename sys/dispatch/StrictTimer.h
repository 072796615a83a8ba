#pragma once

#include "sys/dispatch/ThreadPriority.h"

#include <functional>
#include <memory>
#include <string>

namespace jovra {

// A repeating timer on its own thread that fires on an absolute grid of
// CLOCK_MONOTONIC deadlines: first deadline + n * interval. A late handler does not
// shift the grid, and deadlines already missed are skipped rather than fired in a
// burst. Runs at the given priority where the system allows it.
class StrictTimer {
public:
    // Fires first at `firstDeadline` (uptime seconds; a past time fires at once),
    // then every `intervalSec`.
    StrictTimer(std::string label, double intervalSec, double firstDeadline, std::function<void()> handler,
                QueuePriority priority = QueuePriority::userInteractive);
    ~StrictTimer();

    StrictTimer(const StrictTimer&) = delete;
    StrictTimer& operator=(const StrictTimer&) = delete;

    // Stops the timer. Returns once no handler runs any more; called from the
    // handler itself it returns at once and no further handler runs.
    void cancel();

    // Deadlines skipped because the handler or the system ran late.
    long long skippedDeadlines() const;

private:
    struct State;
    static void run(const std::shared_ptr<State>& s);
    std::shared_ptr<State> state_;
};

}  // namespace jovra
