// Measures what the plug-in's flight loop costs the simulator per frame, hosted
// in this process: an ordinary frame with one fresh pose to apply and a peer to
// report to, and (with --apt) the frames that build an airports report. Also
// counts heap allocations made during ordinary frames.
//
// With --flood N, N local senders flood the plug-in's port for --seconds (each
// bounded to 100 million datagrams) while frames run at 60 a second on the wall
// clock, each with one pose of the application's; the same number of frames
// without the flood runs first as the reference. --kind junk floods random bytes,
// most behind the pose magic, --kind poses well-formed poses forged from other
// ports, and --kind mixed (the default) half the senders of each. A pose counts
// as applied on its frame when that frame's status echoes it and the view shows
// it, not a forged one.
//
//   plugin_frame_cost [--frames N] [--apt FILE] [--plugin PATH]
//   plugin_frame_cost --flood 4 [--kind junk|poses|mixed] [--seconds 30]
#include <arpa/inet.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Flood.h"
#include "Host.h"
#include "Wire.h"

// Every allocation in the process passes through here, the plug-in's included
// (the executable exports these, so the plug-in binds to them at load). Only the
// measuring thread counts: the plug-in's scan thread may still be starting.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);
static thread_local bool gCounting = false;
static thread_local unsigned long gAllocations = 0;
extern "C" void* malloc(std::size_t n) {
    if (gCounting) ++gAllocations;
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t m) {
    if (gCounting) ++gAllocations;
    return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, std::size_t n) {
    if (gCounting) ++gAllocations;
    return __libc_realloc(p, n);
}
extern "C" void* aligned_alloc(std::size_t a, std::size_t n) {
    if (gCounting) ++gAllocations;
    return __libc_memalign(a, n);
}

namespace {

double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

struct Stats {
    double median, p99, max;
};

Stats summarize(std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    if (us.empty()) return {0, 0, 0};
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)], us.back()};
}

void print(const char* what, std::vector<double>& us) {
    const Stats s = summarize(us);
    std::printf("%s: %zu frames  median %.2f us  p99 %.2f us  max %.2f us\n", what, us.size(), s.median, s.p99, s.max);
}

// Frames at 60 a second on the wall clock for `seconds`, each after one pose of
// the application's; returns each frame's cost in microseconds, counts the
// frames whose status echoed that frame's pose while the view looked its way
// (forged poses look the other way), and keeps the lowest weight the status
// reported.
struct Paced {
    std::vector<double> us;
    int applied = 0;
    float lowestBlend = 1.0f;
};

constexpr float kYaw = 10.0f;  // to the right; forged poses look left

Paced pacedFrames(simhost::Host& host, int fd, const sockaddr_in& to, double seconds, std::uint32_t& seq) {
    std::uint8_t pose[48] = {'K', 'V', 'X', 'T', 4, 0, 1, 0};
    wire::putF32(pose + 36, kYaw);
    std::uint8_t sink[2048];
    Paced out;
    const double frameTime = 1.0 / 60.0;
    const double start = now();
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
        const double due = start + i * frameTime;
        while (now() < due) usleep(200);
        wire::putU32(pose + 8, ++seq);
        sendto(fd, pose, sizeof pose, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        const double t0 = now();
        host.frame(static_cast<float>(frameTime));
        out.us.push_back((now() - t0) * 1e6);
        bool applied = false;
        for (ssize_t n; (n = recv(fd, sink, sizeof sink, MSG_DONTWAIT)) > 0;) {
            if (n == 80 && sink[3] == 'S') {
                out.lowestBlend = std::min(out.lowestBlend, wire::getF32(sink + 8));
                applied = wire::getU32(sink + 68) == seq && host.number("sim/graphics/view/pilots_head_psi") > 0;
            }
        }
        out.applied += applied;
    }
    return out;
}

const char* kindName(simhost::Flood::Kind kind) {
    switch (kind) {
    case simhost::Flood::Kind::junk: return "junk";
    case simhost::Flood::Kind::forgedPoses: return "forged poses";
    case simhost::Flood::Kind::mixed: return "junk and forged poses";
    }
    return "?";
}

int floodRun(simhost::Host& host, int fd, const sockaddr_in& to, int senders, simhost::Flood::Kind kind,
             double seconds) {
    std::uint32_t seq = 0;
    Paced quiet = pacedFrames(host, fd, to, seconds, seq);
    std::printf("reference without a flood: poses applied on their frame %d of %zu\n", quiet.applied, quiet.us.size());
    const double t0 = now();
    simhost::Flood flood(ntohs(to.sin_port), senders, kind, 100'000'000, seconds + 1.0);
    Paced flooded = pacedFrames(host, fd, to, seconds, seq);
    flood.stop();
    const double elapsed = now() - t0;
    std::printf("flood: %d senders of %s from ports of their own, %.1f million datagrams sent in %.1f s (%.0f k/s)\n",
                senders, kindName(kind), flood.sent() / 1e6, elapsed, flood.sent() / elapsed / 1e3);
    std::printf(
        "poses of the application applied on their frame during the flood: %d of %zu (lowest blend it was told %.2f)\n",
        flooded.applied, flooded.us.size(), flooded.lowestBlend);
    const double quietP99 = summarize(quiet.us).p99;
    print("frames without a flood", quiet.us);
    print("frames during the flood", flooded.us);
    std::printf("p99 during the flood / p99 without: %.1f\n", summarize(flooded.us).p99 / quietP99);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 20000;
    std::string apt;
    int floodSenders = 0;
    double floodSeconds = 30;
    simhost::Flood::Kind floodKind = simhost::Flood::Kind::mixed;
    std::error_code ec;
    std::string plugin =
        (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "OrvaneBridge/64/lin.xpl")
            .string();
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--frames") frames = std::atoi(argv[i + 1]);
        if (a == "--apt") apt = argv[i + 1];
        if (a == "--plugin") plugin = argv[i + 1];
        if (a == "--flood") floodSenders = std::atoi(argv[i + 1]);
        if (a == "--seconds") floodSeconds = std::atof(argv[i + 1]);
        if (a == "--kind") {
            const std::string kind = argv[i + 1];
            if (kind == "junk") floodKind = simhost::Flood::Kind::junk;
            if (kind == "poses") floodKind = simhost::Flood::Kind::forgedPoses;
        }
    }
    setenv("ORVANEBRIDGE_PORT", "0", 1);
    setenv("AVAHI_COMPAT_NOWARN", "1", 1);

    char dir[] = "/tmp/orvane-bench.XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::filesystem::path root = dir;
    if (!apt.empty()) {
        const auto data = root / "Global Scenery/Global Airports/Earth nav data";
        std::filesystem::create_directories(data);
        std::filesystem::create_symlink(std::filesystem::absolute(apt), data / "apt.dat");
    }

    simhost::Host host;
    host.addStandardDatarefs();
    host.setSystemPath(root.string() + "/");
    std::string error;
    if (!host.load(plugin, &error) || !host.start() || !host.enable()) {
        std::fprintf(stderr, "cannot start the plug-in: %s\n", error.c_str());
        return 1;
    }
    int port = 0;
    for (const std::string& line : host.logLines()) {
        auto at = line.find("listening on UDP ");
        if (at != std::string::npos) port = std::stoi(line.substr(at + 17));
    }
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self);
    sockaddr_in to = self;
    to.sin_port = htons(static_cast<std::uint16_t>(port));

    if (floodSenders > 0) {
        const int rc = floodRun(host, fd, to, floodSenders, floodKind, floodSeconds);
        host.stop();
        close(fd);
        std::filesystem::remove_all(root, ec);
        return rc;
    }

    // Wait for the scan so that airports frames work on the full index.
    if (!apt.empty()) {
        const double t0 = now();
        while (!host.logged("apt.dat")) {
            host.frame(0.0f);
            usleep(1000);
        }
        std::printf("scan: %.2f s  (%s)\n", now() - t0, host.logLines().back().c_str());
    }

    std::uint8_t pose[48] = {'K', 'V', 'X', 'T', 4, 0, 1, 0};
    std::vector<double> ordinary, airports, reports;
    ordinary.reserve(static_cast<std::size_t>(frames));
    reports.reserve(static_cast<std::size_t>(frames));
    std::uint8_t sink[2048];
    const float dt = 1.0f / 60.0f;
    const int warmUp = 120;  // the first pose captures the eye reference and logs it
    unsigned long ordinaryAllocations = 0, logFrames = 0;
    for (int i = 0; i < frames + warmUp; ++i) {
        wire::putU32(pose + 8, static_cast<std::uint32_t>(i + 1));
        sendto(fd, pose, sizeof pose, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        const std::size_t linesBefore = host.logLines().size();
        const unsigned long before = gAllocations;
        gCounting = true;
        const double t0 = now();
        host.frame(dt);
        const double us = (now() - t0) * 1e6;
        gCounting = false;
        const unsigned long allocations = gAllocations - before;
        // What the frame sent tells what kind of frame it was.
        bool periodic = false, nearby = false;
        for (ssize_t n; (n = recv(fd, sink, sizeof sink, MSG_DONTWAIT)) > 0;) {
            nearby = nearby || sink[3] == 'A';
            periodic = periodic || sink[3] == 'W' || sink[3] == 'I';
        }
        if (i < warmUp) continue;
        if (host.logLines().size() != linesBefore) {
            ++logFrames;  // the 5 s statistics lines; the host's log capture allocates
        } else if (nearby) {
            airports.push_back(us);
        } else if (periodic) {
            reports.push_back(us);
        } else {
            ordinary.push_back(us);
            ordinaryAllocations += allocations;
        }
    }
    host.stop();
    close(fd);
    std::filesystem::remove_all(root, ec);

    Stats o = summarize(ordinary);
    Stats n = summarize(airports);
    Stats a = summarize(reports);
    std::printf("ordinary frames: %zu  median %.2f us  p99 %.2f us  max %.2f us  heap allocations %lu\n",
                ordinary.size(), o.median, o.p99, o.max, ordinaryAllocations);
    std::printf("frames with an airports report: %zu  median %.2f us  p99 %.2f us  max %.2f us\n", airports.size(),
                n.median, n.p99, n.max);
    if (!reports.empty()) {
        std::printf("frames with a weather or identity report: %zu  median %.2f us  p99 %.2f us  max %.2f us\n",
                    reports.size(), a.median, a.p99, a.max);
    }
    std::printf("frames that logged statistics: %lu\n", logFrames);
    return 0;
}
