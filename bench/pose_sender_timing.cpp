// Measures the 120 Hz pose output on this machine: a real sender on loopback for
// a number of seconds (default 10), with poses submitted at 30 Hz as a camera
// would. Prints datagrams per second, the deviation of send times from the
// 1/120 s grid, and the cost of one tick and one submit.
//
//   build/bench/pose_sender_timing [seconds]
#include "link/DesktopPoseSender.h"
#include "link/UdpSocket.h"
#include "sys/dispatch/Uptime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <thread>
#include <vector>

using namespace jovra;

namespace {

// Takes the nearest rank after sorting its own copy, so the caller's order is kept: 1200 values at
// p 0.99 give round(1187.01), index 1187. An empty list yields NAN instead of an out-of-range
// read.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::round(p * static_cast<double>(values.size() - 1)));
    return values[index];
}

// A smooth head movement as a function of time alone: yaw swings within 20 either way, pitch
// within 5, x within 0.03. Fields not set here keep the defaults of HeadPose.
HeadPose wobble(double t) {
    HeadPose pose;
    pose.yaw = static_cast<float>(20 * std::sin(t));
    pose.pitch = static_cast<float>(5 * std::sin(0.7 * t));
    pose.x = static_cast<float>(0.03 * std::sin(0.5 * t));
    return pose;
}

struct Arrival {
    std::uint32_t sequence;
    double sendTime;
};

void runOutput(double seconds) {
    auto plugin = UdpSocket::openLoopback();
    auto sender = DesktopPoseSender::make(
        plugin->localPort(), [] { return uptime(); }, nullptr);
    if (!plugin || !sender->open()) {
        std::fprintf(stderr, "no loopback socket\n");
        std::exit(1);
    }
    sender->centerView(HeadPose{});

    std::atomic<bool> running{true};
    std::vector<Arrival> arrivals;
    // Room for 130 a second against the 120 expected, 1300 for ten seconds, so a normal run does
    // not reallocate while receiving. Only the receiver thread touches the vector until it is
    // joined, which is why it has no lock.
    arrivals.reserve(static_cast<std::size_t>(seconds * 130));
    std::thread receiver([&] {
        std::vector<std::uint8_t> buffer(2048);
        while (running.load()) {
            pollfd fd{plugin->descriptor(), POLLIN, 0};
            // The 20 ms timeout bounds how long the thread can sleep before it looks at running
            // again, even when nothing arrives.
            if (::poll(&fd, 1, 20) <= 0) continue;
            while (auto got = plugin->receive(buffer)) {
                // The offsets below hold only for 48-byte datagrams, so other sizes are passed
                // over.
                if (got->size != 48) continue;
                Arrival a;
                // Copied with memcpy because the byte buffer promises no alignment for these
                // types; the bytes are taken in host order.
                std::memcpy(&a.sequence, buffer.data() + 8, 4);
                std::memcpy(&a.sendTime, buffer.data() + 16, 8);
                arrivals.push_back(a);
            }
        }
    });
    std::thread camera([&] {
        const double start = uptime();
        for (int frame = 0; running.load(); ++frame) {
            sender->submit(wobble(uptime()), true, uptime());
            // Each deadline is counted from start, not from the last wake-up, so oversleeping does
            // not add up: frame 29 ends at start + 1 s however late the earlier ones were. A
            // deadline already past gives a sleep of zero.
            const double next = start + (frame + 1) / 30.0;
            std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, next - uptime())));
        }
    });

    const double gridStart = uptime();
    sender->startOutput();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    sender->stopOutput();
    // Longer than the receiver's poll timeout, so the last datagrams are collected before running
    // goes false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    running = false;
    camera.join();
    receiver.join();

    // A rate needs at least one interval; with a single datagram the span below would be zero.
    if (arrivals.size() < 2) {
        std::printf("too few datagrams: %zu\n", arrivals.size());
        return;
    }
    // The grid starts when the output starts (startOutput's first deadline is its
    // own clock reading, a microsecond after gridStart); a tick is never early.
    const double first = arrivals.front().sendTime;
    const double span = arrivals.back().sendTime - first;
    std::vector<double> slots;
    // Times become grid units: a datagram sent 25 ms after gridStart lands at 3.0.
    for (const auto& a : arrivals) slots.push_back((a.sendTime - gridStart) * 120.0);
    std::vector<double> deviationsMs;
    long long gaps = 0, sequenceBreaks = 0;
    long long previousSlot = -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const double x = slots[i];
        const long long slot = static_cast<long long>(std::floor(x));
        // The fraction past the slot is the lateness: x = 3.06 is slot 3, 0.5 ms late. It stays
        // below 8.33 ms, since a tick late by a whole period counts in the next slot.
        deviationsMs.push_back((x - static_cast<double>(slot)) / 120.0 * 1000.0);
        // Going from slot 3 to slot 6 adds 2. The initial -1 keeps the first datagram from
        // counting as a gap.
        if (previousSlot >= 0 && slot > previousSlot + 1) gaps += slot - previousSlot - 1;
        previousSlot = slot;
        // Unsigned arithmetic lets the sequence wrap to zero without counting a break. A run of
        // lost datagrams counts once, whatever its length.
        if (i > 0 && arrivals[i].sequence != arrivals[i - 1].sequence + 1) ++sequenceBreaks;
    }
    std::printf("output run: %.2f s, %zu datagrams, %.2f per second\n", span, arrivals.size(),
                static_cast<double>(arrivals.size() - 1) / span);
    std::printf("send time lateness vs the 1/120 s grid: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                percentile(deviationsMs, 0.5), percentile(deviationsMs, 0.99),
                *std::max_element(deviationsMs.begin(), deviationsMs.end()));
    std::printf("skipped grid slots: %lld, sequence breaks: %lld\n", gaps, sequenceBreaks);
}

// Calls tick directly on this thread instead of starting the output, and drives the sender with a
// simulated clock, so no waiting enters the measured times.
void runTickCost() {
    auto sink = UdpSocket::openLoopback();
    double now = 1000.0;
    auto sender = DesktopPoseSender::make(
        sink->localPort(), [&now] { return now; }, nullptr);
    sender->open();
    sender->centerView(HeadPose{});
    std::atomic<bool> running{true};
    // Empties the socket while the loop sends far faster than 120 Hz, so datagrams do not pile up
    // in the receive buffer.
    std::thread drain([&] {
        std::vector<std::uint8_t> buffer(2048);
        while (running.load()) {
            pollfd fd{sink->descriptor(), POLLIN, 0};
            if (::poll(&fd, 1, 20) > 0)
                while (sink->receive(buffer)) {}
        }
    });

    std::vector<double> tickUs, submitUs;
    // 200 simulated seconds, 24000 ticks.
    const int ticks = 120 * 200;
    for (int i = 0; i < ticks; ++i) {
        now += 1.0 / 120;
        // Every fourth tick brings a new pose, 30 a second in simulated time. It is timed on the
        // real clock, apart from the tick that follows.
        if (i % 4 == 0) {
            const long long a = uptimeNanoseconds();
            sender->submit(wobble(now), true, now);
            submitUs.push_back(static_cast<double>(uptimeNanoseconds() - a) / 1000.0);
        }
        const long long a = uptimeNanoseconds();
        sender->tick();
        tickUs.push_back(static_cast<double>(uptimeNanoseconds() - a) / 1000.0);
    }
    running = false;
    drain.join();
    std::printf("tick (shape + encode + send): p50 %.2f us, p99 %.2f us over %d ticks\n", percentile(tickUs, 0.5),
                percentile(tickUs, 0.99), ticks);
    std::printf("submit (hold rules + six filters + glide): p50 %.2f us, p99 %.2f us\n", percentile(submitUs, 0.5),
                percentile(submitUs, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    // atof returns 0 for text that is not a number, so such an argument, like a negative one,
    // falls back to ten seconds.
    runOutput(seconds > 0 ? seconds : 10.0);
    runTickCost();
    return 0;
}
