// Time from exec to the main window being mapped, and from a quit request to the
// process's exit, for the application and for a bare Qt window started the same way.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/app_start [runs] [--settle SECONDS] [--same-home]
//
// Each run starts the program with folders of its own (settings, data, runtime,
// caches: a new user's first launch; with --same-home, one home for all runs of a
// program, as a user's later launches, its first run not counted) on the X display, waits for a top-level window of the expected title to be mapped,
// lets it settle (1 s unless told), then sends SIGTERM (the application's quit
// path: the ordered shutdown, as Quit in the menu runs it) and waits for the exit.
// Medians and ranges of the runs are printed for both programs.
#include "platform/qt/QuitOnSignal.h"

#include <QApplication>
#include <QWidget>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kBareTitle = "Bare Qt window";

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The window's WM_NAME, empty when it has none.
std::string nameOf(Display* display, Window window) {
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name) result = name;
    if (name) XFree(name);
    return result;
}

struct Run {
    double mapped = 0;  // seconds from exec to the window's MapNotify
    double exited = 0;  // seconds from SIGTERM to the reaped exit
};

std::optional<Run> runOnce(Display* display, const std::string& program, const std::vector<std::string>& args,
                           const std::string& title, double settle, const fs::path& home) {
    std::vector<std::string> env;
    const auto ours = [](const std::string& kv) {
        for (const char* name :
             {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM="})
            if (kv.rfind(name, 0) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!ours(*e)) env.emplace_back(*e);
    for (const char* dir : {"config", "data", "runtime"}) fs::create_directories(home / dir);
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
    std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // Map notifications of every top-level window, asked for before the exec.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const auto start = Clock::now();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return std::nullopt;

    std::optional<Run> run;
    const auto deadline = start + std::chrono::seconds(30);
    while (!run && Clock::now() < deadline) {
        while (!run && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && nameOf(display, event.xmap.window) == title)
                run = Run{seconds(start, Clock::now()), 0};
        }
        if (!run) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            ::poll(&fd, 1, 100);
        }
    }
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    if (run) {
        ::usleep(useconds_t(settle * 1e6));
        const auto quit = Clock::now();
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        run->exited = seconds(quit, Clock::now());
    } else {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? NAN : v[v.size() / 2];
}

void report(const char* what, const std::vector<Run>& runs) {
    std::vector<double> mapped, exited;
    for (const auto& r : runs) mapped.push_back(r.mapped), exited.push_back(r.exited);
    if (runs.empty()) {
        std::printf("%-22s no window appeared\n", what);
        return;
    }
    std::printf(
        "%-22s first window median %.3f s (%.3f...%.3f), exit after quit median %.3f s (%.3f...%.3f), %zu runs\n", what,
        median(mapped), *std::min_element(mapped.begin(), mapped.end()),
        *std::max_element(mapped.begin(), mapped.end()), median(exited),
        *std::min_element(exited.begin(), exited.end()), *std::max_element(exited.begin(), exited.end()), runs.size());
}

int bareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    jovra::QuitOnSignal quitOnSignal;
    QWidget window;
    window.setWindowTitle(kBareTitle);
    window.resize(380, 650);
    window.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return bareWindow(argc, argv);
    int runs = 7;
    double settle = 1.0;
    bool sameHome = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--settle") == 0 && i + 1 < argc)
            settle = std::max(0.0, std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--same-home") == 0)
            sameHome = true;
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display: run under xvfb-run\n");
        return 1;
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string app = (fs::path(self).parent_path().parent_path() / "jovra-desktop").string();
    const auto newHome = [] {
        char name[] = "/tmp/jovra-start-XXXXXX";
        return fs::path(::mkdtemp(name) ? name : "");
    };
    const fs::path bareHome = newHome(), appHome = newHome();
    std::vector<fs::path> homes{bareHome, appHome};
    if (sameHome) {
        // The first launch fills the caches; it is not counted.
        runOnce(display, self, {"--bare-window"}, kBareTitle, 0, bareHome);
        runOnce(display, app, {}, "JOVRA Desktop", 0, appHome);
    }
    std::vector<Run> appRuns, bareRuns;
    // Alternating, so that both see the same load on the machine.
    for (int i = 0; i < runs; ++i) {
        const fs::path home1 = sameHome ? bareHome : homes.emplace_back(newHome());
        if (auto r = runOnce(display, self, {"--bare-window"}, kBareTitle, settle, home1)) bareRuns.push_back(*r);
        const fs::path home2 = sameHome ? appHome : homes.emplace_back(newHome());
        if (auto r = runOnce(display, app, {}, "JOVRA Desktop", settle, home2)) appRuns.push_back(*r);
    }
    for (const auto& home : homes) fs::remove_all(home);
    report("bare Qt window", bareRuns);
    report("JOVRA Desktop", appRuns);
    XCloseDisplay(display);
    return appRuns.empty() ? 1 : 0;
}
