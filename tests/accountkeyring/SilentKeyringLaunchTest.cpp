// The application started as a user starts it, on a session bus whose Secret
// Service owns its name and never answers (see SilentSecretService.cpp): the
// keyring must hold up neither the main window nor Quit.
// gtest first: X11 defines Bool and None as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A program of the test, its output going to a file (or to a pipe the test reads).
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // Its exit status once it ended before the deadline; -1 if it is still running.
    int waitUntil(Clock::time_point deadline) {
        int status = 0;
        while (Clock::now() < deadline) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            ::usleep(20000);
        }
        return -1;
    }
};

pid_t spawn(const std::string& program, const std::vector<std::string>& env, int out) {
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, out, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

std::string windowName(Display* display, Window window) {
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name) result = name;
    if (name) XFree(name);
    return result;
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SilentKeyring, TheMainWindowShowsAndQuitEndsTheApp) {
    if (std::getenv("JOVRA_PRIVATE_BUS") == nullptr) GTEST_SKIP() << "run through run-with-silent-keyring.sh";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "no X display";

    // The silent service first, so the application finds its name taken.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    Child service{spawn(JOVRA_SILENT_SECRET_SERVICE, env, pipeEnds[1])};
    ::close(pipeEnds[1]);
    ASSERT_GT(service.pid, 0);
    char ready[6] = {};
    ASSERT_EQ(::read(pipeEnds[0], ready, 5), 5);
    ::close(pipeEnds[0]);
    ASSERT_STREQ(ready, "ready");

    char pattern[] = "/tmp/jovra-silent-keyring-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path home = pattern;
    for (const char* dir : {"config", "data", "runtime"}) fs::create_directories(home / dir);
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> appEnv;
    for (const auto& e : env)
        if (e.rfind("XDG_", 0) != 0 && e.rfind("QT_QPA_PLATFORM=", 0) != 0 && e.rfind("WAYLAND_DISPLAY=", 0) != 0)
            appEnv.push_back(e);
    appEnv.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    appEnv.push_back("XDG_DATA_HOME=" + (home / "data").string());
    appEnv.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
    const fs::path log = home / "output.txt";
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);

    // Map notifications of every top-level window, asked for before the launch.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    Child app{spawn(JOVRA_BINARY_DIR "/jovra-desktop", appEnv, out)};
    ::close(out);
    ASSERT_GT(app.pid, 0);

    // A keyring call on the GUI thread would hold the window back by 25 s for each
    // of its D-Bus calls.
    bool shown = false;
    const auto windowDeadline = Clock::now() + std::chrono::seconds(20);
    while (!shown && Clock::now() < windowDeadline) {
        while (!shown && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            shown = event.type == MapNotify && windowName(display, event.xmap.window) == "JOVRA Desktop";
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (!shown) ::poll(&fd, 1, 100);
    }
    XCloseDisplay(display);
    ASSERT_TRUE(shown) << fileText(log);

    // Quit while the record is still being read: the read is abandoned, not waited for.
    ASSERT_EQ(::kill(app.pid, SIGTERM), 0);
    const int status = app.waitUntil(Clock::now() + std::chrono::seconds(10));
    ASSERT_NE(status, -1) << "still running 10 s after SIGTERM\n" << fileText(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << fileText(log);
    fs::remove_all(home);
}

}  // namespace
