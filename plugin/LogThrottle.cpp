#include "LogThrottle.h"

#include <time.h>

namespace {
constexpr double kInterval = 1.0;
}  // namespace

bool LogThrottle::admit(double now) {
    if (wrote_ && now - lastWritten_ < kInterval) {
        ++heldBack_;
        return false;
    }
    wrote_ = true;
    lastWritten_ = now;
    return true;
}

bool LogThrottle::heldBackDue(double now) {
    if (heldBack_ == 0 || now - lastWritten_ < kInterval) return false;
    lastWritten_ = now;  // the count's line is one of the second's lines
    return true;
}

unsigned LogThrottle::takeHeldBack() {
    const unsigned n = heldBack_;
    heldBack_ = 0;
    return n;
}

double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
