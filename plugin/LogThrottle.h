// Lets one line of a kind into the simulator's log per second and counts the ones
// held back, so that a flood of one event cannot fill the log.
#pragma once

class LogThrottle {
public:
    // Whether a line may be written at `now` (seconds on any steady clock). The
    // count of lines held back before it is then taken with takeHeldBack().
    bool admit(double now);
    // True once a second has passed since the last line written while lines are
    // held back: the caller then writes their count (takeHeldBack()).
    bool heldBackDue(double now);
    unsigned takeHeldBack();

private:
    double lastWritten_ = 0;
    bool wrote_ = false;
    unsigned heldBack_ = 0;
};

// Seconds on the system's monotonic clock.
double MonotonicSeconds();
