// The application itself, started as a user starts it (offscreen, with folders
// of its own and the face clip as its camera), against the plug-in hosted here
// flying the scripted circuit. A relay between them shows the test what passes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CircuitFixture.h"
#include "LoopbackRelay.h"
#include "flight/FlightStore.h"
#include "tests/support/Eventually.h"

extern char** environ;

namespace jovra {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A loopback UDP socket as the kernel sees it: bytes waiting to be read and
// datagrams dropped for want of room.
struct SocketQueue {
    long waiting = 0;
    long drops = 0;
};

// The kernel's table of IPv4 UDP sockets, a row of blank-separated fields each.
inline std::vector<std::vector<std::string>> udpSocketRows() {
    std::ifstream table("/proc/net/udp");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        auto& f = rows.emplace_back();
        for (std::string w; fields >> w;) f.push_back(w);
    }
    return rows;
}

inline std::optional<SocketQueue> socketQueue(std::uint16_t port) {
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    for (const auto& f : udpSocketRows()) {
        if (f.size() < 13 || f[1] != local) continue;
        // f[4] is "tx_queue:rx_queue" in hex; drops is the last column.
        return SocketQueue{std::stol(f[4].substr(f[4].find(':') + 1), nullptr, 16), std::stol(f.back())};
    }
    return std::nullopt;
}

// The port of the process's UDP socket bound to 127.0.0.1; none while it has none.
inline std::optional<std::uint16_t> loopbackUdpPortOf(pid_t pid) {
    std::vector<std::string> sockets;
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        if (!ec && target.rfind("socket:[", 0) == 0) sockets.push_back(target.substr(8, target.size() - 9));
    }
    for (const auto& f : udpSocketRows()) {
        if (f.size() < 10 || f[1].rfind("0100007F:", 0) != 0) continue;
        if (std::find(sockets.begin(), sockets.end(), f[9]) != sockets.end())
            return static_cast<std::uint16_t>(std::stoul(f[1].substr(9), nullptr, 16));
    }
    return std::nullopt;
}

class AppProcess : public CircuitFixture {
protected:
    fs::path home;
    FlightStore store;
    std::unique_ptr<LoopbackRelay> relay;
    std::atomic<int> hellos{0};
    std::atomic<int> trackedPoses{0};
    std::atomic<int> reportsToApp{0};
    pid_t app = -1;
    pid_t other = -1;  // a second instance, while one runs
    int launches = 0;
    // Set or replaced in the environment of every launch from now on.
    std::map<std::string, std::string> extraEnv;

    void SetUp() override {
        CircuitFixture::SetUp();
        home = fs::path(root) / "home";
        for (const char* dir : {"config", "data", "runtime"}) fs::create_directories(home / dir);
        fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        store = FlightStore::inSupportFolder(home / "data" / "JOVRA Desktop");
    }

    void TearDown() override {
        if (other > 0) {
            ::kill(other, SIGKILL);
            waitpid(other, nullptr, 0);
        }
        if (app > 0) kill(SIGKILL);
        relay.reset();
        if (HasFailure())
            for (int i = 1; i <= launches; ++i)
                std::printf("--- application log %d ---\n%s\n", i, readFile(logFile(i)).c_str());
        CircuitFixture::TearDown();
    }

    fs::path logFile(int launch) const { return home / ("app-" + std::to_string(launch) + ".log"); }

    bool logSays(int launch, const std::string& text) const {
        return readFile(logFile(launch)).find(text) != std::string::npos;
    }

    // The plug-in is up; the application will speak to it through the relay.
    void startLink() {
        ASSERT_GT(port, 0);
        relay = std::make_unique<LoopbackRelay>(
            static_cast<std::uint16_t>(port), [this](bool fromApp, std::span<const std::uint8_t> bytes, double) {
                if (!fromApp) {
                    if (hellos.load() > 0) ++reportsToApp;  // the relay passes them on
                } else if (bytes.size() == 14 && std::memcmp(bytes.data(), "KVXQ\0\0", 6) == 0) {
                    ++hellos;
                } else if (bytes.size() == 48 && std::memcmp(bytes.data(), "KVXT", 4) == 0 && (bytes[6] & 1)) {
                    ++trackedPoses;
                }
            });
        ASSERT_TRUE(relay->isOpen());
    }

    void launch(bool startTracking) {
        // What the plug-in sent while no instance listened is passed on (to nowhere)
        // first: a relay that a busy machine left behind would bring it to the new one.
        ASSERT_TRUE(test::eventually([&] {
            const auto queue = socketQueue(relay->port());
            return !queue || queue->waiting == 0;
        }));
        hellos = 0;
        reportsToApp = 0;
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            const auto eq = kv.find('=');
            if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        env["HOME"] = home.string();
        env["XDG_CONFIG_HOME"] = (home / "config").string();
        env["XDG_DATA_HOME"] = (home / "data").string();
        env["XDG_RUNTIME_DIR"] = (home / "runtime").string();
        env["QT_QPA_PLATFORM"] = "offscreen";
        // No session bus: no keyring is asked, or started on demand, for the account.
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent/jovra-test-bus";
        env["JOVRA_PLUGIN_PORT"] = std::to_string(relay->port());
        env["JOVRA_CAMERA_PIPELINE"] = "filesrc location=\"" + std::string(JOVRA_FIXTURES_DIR) +
                                       "/tracking/face-clip.webm\" ! decodebin ! videoconvert ! "
                                       "videoscale add-borders=true ! "
                                       "video/x-raw,format=NV12,width=1280,height=720,pixel-aspect-ratio=1/1";
        if (startTracking) env["JOVRA_START_TRACKING"] = "1";
        for (const auto& [k, v] : extraEnv) env[k] = v;
        std::vector<std::string> entries;
        for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& e : entries) envp.push_back(e.data());
        envp.push_back(nullptr);

        const std::string program = std::string(JOVRA_BINARY_DIR) + "/jovra-desktop";
        const std::string log = logFile(++launches).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
        const int rc = posix_spawn(&app, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(rc, 0) << program;
    }

    void kill(int signal) {
        ::kill(app, signal);
        int status = 0;
        waitpid(app, &status, 0);
        app = -1;
    }

    // SIGTERM is the user quitting: the ordered shutdown runs and the exit is clean.
    void quit() {
        ::kill(app, SIGTERM);
        int status = -1;
        test::eventually([&] { return waitpid(app, &status, WNOHANG) != 0; });
        ASSERT_TRUE(WIFEXITED(status)) << "the application did not quit";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        app = -1;
    }

    bool appRunning() { return app > 0 && waitpid(app, nullptr, WNOHANG) == 0; }

    // Whether the process has this file of its data folder open.
    static bool hasOpen(pid_t pid, const fs::path& file) {
        std::error_code error;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
            if (fs::read_symlink(fd.path(), error) == file) return true;
        return false;
    }

    // The same user in another session, as `other`: a runtime folder of its own, so the
    // single-instance guard does not see the first, and the same data folder; it speaks
    // to the plug-in at `pluginPort`. Returns its launch number.
    int launchSecondInstance(std::uint16_t pluginPort, bool startTracking = false) {
        fs::create_directories(home / "runtime-2");
        fs::permissions(home / "runtime-2", fs::perms::owner_all, fs::perm_options::replace);
        const pid_t first = app;
        extraEnv = {{"XDG_RUNTIME_DIR", (home / "runtime-2").string()},
                    {"JOVRA_PLUGIN_PORT", std::to_string(pluginPort)}};
        launch(startTracking);
        extraEnv.clear();
        other = app;
        app = first;
        return launches;
    }

    // Whether the application's thread of this name waits for work, its queue empty
    // (a thread it does not have has nothing to do).
    bool threadIdle(const std::string& name) const {
        std::error_code error;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(app) + "/task", error)) {
            std::string comm = readFile(task.path() / "comm");
            while (!comm.empty() && comm.back() == '\n') comm.pop_back();
            if (comm != name) continue;
            const std::string stat = readFile(task.path() / "stat");
            const auto end = stat.rfind(')');
            return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
        }
        return true;
    }

    // The application's resident memory in kB, from the kernel; 0 when unknown.
    long residentKb() const {
        std::ifstream status("/proc/" + std::to_string(app) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
        return 0;
    }

    // Simulator frames on the wall clock until `done` or `seconds` have passed.
    template <class Done>
    bool realTime(double seconds, Done done) {
        auto last = std::chrono::steady_clock::now();
        return test::eventually(
            done,
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
                const auto now = std::chrono::steady_clock::now();
                host.frame(std::clamp(std::chrono::duration<float>(now - last).count(), 0.001f, 0.1f));
                last = now;
            },
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)));
    }

    // Waits, flying on slowly on the wall clock, until the application is talking
    // to the plug-in: it said hello and the reports reach it.
    void awaitApplication() {
        ASSERT_TRUE(realTime(patience(), [&] { return reportsToApp.load() > 30; }))
            << "the application never said hello";
    }

    // How long, in seconds, a test waits on the wall clock for what it expects.
    static double patience() { return std::chrono::duration<double>(test::kPatience).count(); }

    // Much faster than real time: a sixth of a simulated second of 10 frames at a
    // time, each once the application has handled the 20-odd datagrams of the one
    // before, so that none is lost for want of room in its socket (a quarter of it
    // holds them, should its reading thread wait a moment), nor dropped as a flood by
    // a flight feed or review that a busy machine left behind. At most twenty times
    // real time.
    void flyFast(double until) {
        while (simTime() < until - 1e-6 && !HasFatalFailure()) {
            const auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(8'333);
            flyStep();
            std::this_thread::sleep_until(next);
        }
    }

    void flyStep() {
        runLine("frames 10 0.0166667");
        awaitApplicationRead();
    }

    void awaitApplicationRead() {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto handled = [&] {
            const auto queue = socketQueue(relay->applicationPort());
            peakWaiting = std::max(peakWaiting, queue ? queue->waiting : 0);
            return (!queue || queue->waiting == 0) && threadIdle("flightfeed") && threadIdle("pilotreview");
        };
        // Twice in a row: a thread that waits a moment for a lock also sleeps.
        ASSERT_TRUE(test::eventually([&] { return handled() && handled(); }))
            << "the application never caught up with the simulator";
    }

    // Nothing the plug-in reported was dropped at the application's socket.
    void expectNothingDropped() {
        const auto queue = socketQueue(relay->applicationPort());
        ASSERT_TRUE(queue.has_value());
        EXPECT_EQ(queue->drops, 0);
        std::printf("application socket: peak %ld bytes waiting, %ld dropped\n", peakWaiting, queue->drops);
    }

    long peakWaiting = 0;

    // After a crash: starts the application again, which stores the flight it finds in
    // its checkpoint, quits, and gives the one flight stored.
    std::optional<FlightRecord> restartAndLoadSalvagedFlight() {
        launch(false);
        const bool stored = realTime(patience(), [&] {
            for (const FlightRecord& flight : store.loadAll())
                if (hasEvent(flight, FlightEventSnapshot::Kind::takeoff)) return true;
            return false;
        });
        EXPECT_TRUE(stored) << "the flight was not stored";
        quit();
        const auto flights = store.loadAll();
        EXPECT_EQ(flights.size(), 1u);
        if (!stored || flights.size() != 1) return std::nullopt;
        return flights[0];
    }

    // The recorder completes a flight after a minute standing; the simulator goes
    // on standing until a completed flight is stored, or until the wait runs out.
    bool awaitCompletedFlight() {
        const auto completed = [&] {
            for (const FlightRecord& flight : store.loadAll())
                if (hasEvent(flight, FlightEventSnapshot::Kind::complete) && !fs::exists(store.inProgressURL))
                    return true;
            return false;
        };
        test::eventually([&] { return HasFatalFailure() || completed(); }, [&] { flyStep(); });
        return completed();
    }
};

}  // namespace jovra
