// Times the head-tracking path end to end on this machine: a face video through
// the camera capture, tracking pipeline and pose sender (its own 120 Hz output)
// to the plug-in running in simhost at 60 frames a second on the wall clock.
// A relay between the two sees every datagram: each pose's send time and each
// status echo of the pose the plug-in applied.
//
//   build/bench/link_latency [video] [seconds]
//
// Prints, after Center View on the first tracked face:
//   frame -> datagram: a frame's presentation to the first pose datagram sent
//                      after its pose was submitted (frame age, processing, tick wait)
//   send -> apply:     a pose datagram's send to the plug-in's status echo of it,
//                      sent in the simulator frame that applies it
//   CPU and peak resident memory of this process (capture, tracking, sender).
// The video plays at 30 frames a second (videorate); the default is the face clip.
#include "link/DesktopPoseSender.h"
#include "link/DatagramReader.h"
#include "link/StatusMessage.h"
#include "link/UdpSocket.h"
#include "platform/camera/WebcamCapture.h"
#include "sys/dispatch/MainQueue.h"
#include "sys/dispatch/Uptime.h"
#include "platform/vision/DlibFaceRegions.h"
#include "tests/e2e/LoopbackRelay.h"
#include "tracking/TrackingPipeline.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace jovra;

namespace {

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

void printSpread(const char* what, const std::vector<double>& ms) {
    std::printf("%-34s median %6.2f ms  p90 %6.2f ms  p99 %6.2f ms  max %6.2f ms  (%zu)\n", what, quantile(ms, 0.5),
                quantile(ms, 0.9), quantile(ms, 0.99), ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()),
                ms.size());
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// simhost beside this program's build folder, flying parked at 60 frames a second
// on the wall clock until it is told to stop.
struct Simulator {
    pid_t pid = -1;
    int port = 0;

    bool start() {
        const auto build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
        const std::string simhost = (build / "simhost/simhost").string();
        const std::string apt = std::string(JOVRA_FIXTURES_DIR) + "/plugin/apt-small.dat";
        int in[2], err[2];
        if (pipe(in) != 0 || pipe(err) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        setenv("ORVANEBRIDGE_PORT", "0", 1);
        setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        std::vector<std::string> args = {simhost, "--apt", apt, "--realtime", "-"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, simhost.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(err[1]);
        if (rc != 0) return false;
        const std::string script = "start\nenable\nrun 0 0.0166667\n";
        if (write(in[1], script.data(), script.size()) != static_cast<ssize_t>(script.size())) return false;
        close(in[1]);
        // The plug-in logs the port it listens on.
        std::string log;
        char buf[512];
        const std::string marker = "listening on UDP ";
        while (port == 0) {
            const ssize_t n = read(err[0], buf, sizeof buf);
            if (n <= 0) return false;
            log.append(buf, static_cast<std::size_t>(n));
            if (auto at = log.find(marker); at != std::string::npos && log.find('\n', at) != std::string::npos)
                port = std::stoi(log.substr(at + marker.size()));
        }
        // Keep draining its log so it never blocks on a full pipe.
        std::thread([fd = err[0]] {
            char sink[4096];
            while (read(fd, sink, sizeof sink) > 0) {}
            close(fd);
        }).detach();
        return true;
    }

    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
};

// What the relay between the sender and the plug-in sees.
struct Wire {
    std::mutex mutex;
    std::vector<double> poseSendTimes;
    std::vector<double> applyDelaysMs;
    std::uint32_t lastEchoedSeq = 0;

    void observe(bool fromApplication, std::span<const std::uint8_t> bytes, double at) {
        std::lock_guard lock(mutex);
        if (fromApplication) {
            // A pose datagram: "KVXT", 48 bytes, its send time at byte 16.
            if (bytes.size() == 48 && std::memcmp(bytes.data(), "KVXT", 4) == 0)
                poseSendTimes.push_back(wire::readDouble(bytes, 16));
            return;
        }
        // The plug-in echoes the pose it applied in each frame's status.
        if (auto status = StatusMessage::decode(bytes);
            status && status->receiving && status->appliedSeq != lastEchoedSeq) {
            lastEchoedSeq = status->appliedSeq;
            applyDelaysMs.push_back((at - status->appliedSendTime) * 1000);
        }
    }
};

struct FrameTimes {
    double presented = 0;
    double submitted = 0;  // when process() returned
};

}  // namespace

int main(int argc, char** argv) {
    const std::string video = argc > 1 ? argv[1] : std::string(JOVRA_FIXTURES_DIR) + "/tracking/face-clip.webm";
    const double seconds = argc > 2 ? std::stod(argv[2]) : 9.0;

    auto mainQueue = std::make_shared<ManualMainQueue>();
    MainQueue::install(mainQueue);
    auto regions = std::make_shared<DlibFaceRegions>();
    if (!regions->waitForModel()) {
        std::fprintf(stderr, "the face model did not load\n");
        return 1;
    }
    Simulator sim;
    if (!sim.start()) {
        std::fprintf(stderr, "simhost did not start\n");
        return 1;
    }
    Wire seen;
    LoopbackRelay relay(static_cast<std::uint16_t>(sim.port),
                        [&seen](bool fromApplication, std::span<const std::uint8_t> bytes, double at) {
                            seen.observe(fromApplication, bytes, at);
                        });
    auto sender = DesktopPoseSender::make(relay.port(), uptime, nullptr);
    if (!sender->open()) {
        std::fprintf(stderr, "no loopback socket\n");
        return 1;
    }
    auto pipeline = std::make_shared<TrackingPipeline>(TrackingPipeline::Output::of(sender), nullptr, regions, uptime);
    std::mutex mutex;
    std::vector<FrameTimes> frames;
    WebcamCapture::Options options;
    options.discoverCameras = false;
    options.pipeline = "filesrc location=\"" + video +
                       "\" ! decodebin ! videorate ! video/x-raw,framerate=30/1 ! videoconvert ! "
                       "videoscale add-borders=true ! "
                       "video/x-raw,format=NV12,width=1280,height=720,pixel-aspect-ratio=1/1";
    auto capture = WebcamCapture::make(options);
    capture->setOnFrame([&](const CameraFrame& frame) {
        pipeline->process(frame);
        const double done = uptime();
        std::lock_guard lock(mutex);
        frames.push_back({frame.presentationTime, done});
    });

    sender->startOutput();
    const double cpu0 = cpuSeconds(), wall0 = uptime();
    capture->start();
    double centeredAt = 0;
    while (uptime() < wall0 + seconds) {
        mainQueue->waitAndRun(0.02);
        if (centeredAt == 0)
            if (auto accepted = pipeline->latestAccepted(); accepted && uptime() - accepted->at <= 0.5) {
                sender->centerView(accepted->pose);
                centeredAt = uptime();
            }
    }
    capture->shutdown();
    const double cpu = cpuSeconds() - cpu0, wall = uptime() - wall0;
    sender->stopOutput();
    sender->close();
    sim.stop();
    MainQueue::install(nullptr);

    if (centeredAt == 0) {
        std::fprintf(stderr, "no face was tracked\n");
        return 1;
    }
    std::vector<double> toDatagram, age, processing, tickWait;
    {
        std::lock_guard lock(mutex);
        std::lock_guard wireLock(seen.mutex);
        std::sort(seen.poseSendTimes.begin(), seen.poseSendTimes.end());
        for (const FrameTimes& f : frames) {
            if (f.presented < centeredAt) continue;
            auto first = std::lower_bound(seen.poseSendTimes.begin(), seen.poseSendTimes.end(), f.submitted);
            if (first == seen.poseSendTimes.end()) continue;
            toDatagram.push_back((*first - f.presented) * 1000);
            processing.push_back((f.submitted - f.presented) * 1000);
            tickWait.push_back((*first - f.submitted) * 1000);
        }
    }
    std::printf("video: %s at 30 frames/s, %.1f s; %zu frames, %zu pose datagrams (%.1f/s)\n", video.c_str(), wall,
                frames.size(), seen.poseSendTimes.size(),
                static_cast<double>(seen.poseSendTimes.size()) / std::max(0.001, wall - (centeredAt - wall0)));
    printSpread("frame -> datagram", toDatagram);
    printSpread("  frame -> pose submitted", processing);
    printSpread("  submitted -> next tick", tickWait);
    printSpread("send -> apply (status echo)", seen.applyDelaysMs);
    std::printf("CPU of this process: %.1f %% of one core; peak resident memory %.1f MB\n", cpu / wall * 100,
                static_cast<double>(peakResidentKiB()) / 1024);
    return 0;
}
