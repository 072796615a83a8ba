#pragma once

namespace jovra {

// Seconds of CLOCK_MONOTONIC: the one clock that stamps camera frames, datagrams,
// link times and Flight Bar ticks. It never jumps with the wall clock.
double uptime();

// Monotonic nanoseconds, for code that schedules absolute deadlines.
long long uptimeNanoseconds();

}  // namespace jovra
