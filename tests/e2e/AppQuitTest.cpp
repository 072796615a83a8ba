// Quitting while a flight in the air cannot be saved: the menus' Quit asks first, and
// every other way out (SIGTERM, the X server going away) logs the flight as dropped.
// The application runs on an X server here, as a user runs it.
#include <poll.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "AppProcessFixture.h"

namespace jovra {
namespace {

bool haveXdotool() { return std::system("command -v xdotool >/dev/null") == 0; }

// Whether a window of exactly this title is shown on the application's display.
bool windowShown(const std::string& display, const std::string& title) {
    const std::string command =
        "DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title + "$' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Ctrl+Q, the menus' Quit, typed into the application's main window; whether xdotool found it.
bool typeQuitIntoTheMainWindow(const std::string& display) {
    const std::string command =
        "DISPLAY=" + display + " xdotool search --onlyvisible --name '^JOVRA Desktop$' windowfocus key ctrl+q";
    return std::system(command.c_str()) == 0;
}

// An X server of the test's own, which it can take away.
class PrivateXServer {
public:
    PrivateXServer() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<const char*> argv = {"Xvfb",    "-displayfd", fd.c_str(),    "-nolisten", "tcp",
                                         "-screen", "0",          "1280x720x24", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // It writes its display number once it accepts connections.
        std::string number;
        for (char c; pid_ > 0;) {
            pollfd ready{fds[0], POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(test::kPatience.count())) <= 0 || ::read(fds[0], &c, 1) != 1 ||
                c == '\n')
                break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~PrivateXServer() { stop(); }

    // ":N" once it runs; empty when it could not start.
    const std::string& display() const { return display_; }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// What keeps the flight's checkpoint from being written once it has taken off: a folder
// standing at the checkpoint's name (any user can make it), or a full disk (a small
// tmpfs as the data folder, which only root may mount), with what the log says of it.
struct Fault {
    bool fullDisk;
    const char* told;
    const char* reason;
};
const Fault kNameTaken{false, "Flights in the air cannot be kept in", "Is a directory"};
const Fault kFullDisk{true, "No space left on the disk holding", "No space left on device"};

class AppQuit : public AppProcess {
protected:
    fs::path mounted;

    void TearDown() override {
        if (app > 0) kill(SIGKILL);
        if (!mounted.empty()) umount2(mounted.c_str(), MNT_DETACH);
        AppProcess::TearDown();
    }

    // The data folder for `fault`, before the launch; false where it cannot be had.
    bool prepareDataFolder(const Fault& fault) {
        if (!fault.fullDisk) return true;
        const fs::path data = home / "data";
        if (mount("jovra-test", data.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m,mode=0700") != 0) return false;
        mounted = data;
        return true;
    }

    void causeFault(const Fault& fault) {
        if (fault.fullDisk) {
            // Filled to the last page, so not even a short checkpoint fits.
            std::ofstream out(home / "data" / "filler", std::ios::binary);
            for (const std::size_t size : {std::size_t{64} << 10, std::size_t{4} << 10}) {
                const std::string chunk(size, 'x');
                while (out.write(chunk.data(), static_cast<std::streamsize>(size)) && out.flush()) {}
                out.clear();
            }
            return;
        }
        EXPECT_TRUE(test::eventually([&] {
            std::error_code error;
            fs::remove(store.inProgressURL, error);
            return fs::create_directory(store.inProgressURL, error);
        }));
    }

    // The application on `display` (through Qt's X11 platform, as a user runs it) has
    // taken off in the circuit, and from then on `fault` keeps its checkpoints from being
    // written; returns the flight's id, once a failed checkpoint was told.
    std::string flyOnWithoutCheckpoints(const std::string& display, const Fault& fault) {
        prepare(circuit());
        startLink();
        extraEnv = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display}};
        launch(false);
        extraEnv.clear();
        awaitApplication();
        if (HasFatalFailure()) return {};
        runLine("frames 1 " + std::to_string(60 - simTime()));  // the taxi in one step
        flyFast(100);
        const std::string mark = "JOVRA Desktop: flight ";
        const std::string log = readFile(logFile(1));
        const auto takeoff = log.find(": takeoff at sim time");
        EXPECT_NE(takeoff, std::string::npos) << "no takeoff";
        if (takeoff == std::string::npos) return {};
        const auto at = log.rfind(mark, takeoff);
        const std::string id = log.substr(at + mark.size(), takeoff - at - mark.size());
        causeFault(fault);
        flyFast(202);  // on the downwind leg, with several checkpoints due
        EXPECT_TRUE(realTime(patience(), [&] { return logSays(1, fault.told); })) << "no checkpoint failed";
        return id;
    }

    // The log says the flight in the air is dropped at the end, and why.
    bool logDropsInProgress(const std::string& id, const Fault& fault) const {
        const std::string log = readFile(logFile(1));
        const auto at = log.find("JOVRA Desktop: flight " + id + " (started ");
        return at != std::string::npos &&
               log.find(std::string(") is dropped: it is in progress and could not be written (") + fault.reason + ")",
                        at) != std::string::npos;
    }
};

class AppQuitMenu : public AppQuit, public ::testing::WithParamInterface<Fault> {};

TEST_P(AppQuitMenu, AsksWhileTheFlightInTheAirCannotBeSavedAndSigtermLogsItDropped) {
    const char* display = std::getenv("DISPLAY");
    if (!haveXdotool() || !display) GTEST_SKIP() << "needs xdotool and an X display of its own";
    if (!prepareDataFolder(GetParam()))
        GTEST_SKIP() << "mounting a small tmpfs for the data folder is not permitted here (" << std::strerror(errno)
                     << "); this case needs root";
    const std::string id = flyOnWithoutCheckpoints(display, GetParam());
    ASSERT_FALSE(HasFailure());

    // Ctrl+Q in the main window is the menus' Quit: the box asks, and the application runs on.
    bool asked = false;
    EXPECT_TRUE(test::eventually([&] {
        if (!appRunning()) return true;
        asked = windowShown(display, "Flights Not Saved");
        if (!asked) typeQuitIntoTheMainWindow(display);
        return asked;
    }));
    EXPECT_TRUE(asked) << "Quit did not ask";
    ASSERT_TRUE(appRunning()) << "Quit went ahead at once";

    // Any other way out: the log names the flight that is dropped.
    quit();
    EXPECT_TRUE(logDropsInProgress(id, GetParam())) << readFile(logFile(1));
}

INSTANTIATE_TEST_SUITE_P(Faults, AppQuitMenu, ::testing::Values(kNameTaken, kFullDisk),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                             return std::string(info.param.fullDisk ? "FullDisk" : "CheckpointNameTaken");
                         });

// Qt's X11 platform ends the process at once when the X server goes away: the quit's
// teardown runs on the way out all the same.
TEST_F(AppQuit, TheXServerGoingAwayLogsTheFlightInTheAirDroppedAsSigtermDoes) {
    PrivateXServer x;
    if (x.display().empty()) GTEST_SKIP() << "no Xvfb to start";
    const std::string id = flyOnWithoutCheckpoints(x.display(), kNameTaken);
    ASSERT_FALSE(HasFailure());

    x.stop();
    int status = -1;
    ASSERT_TRUE(test::eventually([&] { return waitpid(app, &status, WNOHANG) != 0; })) << "still running";
    app = -1;
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_TRUE(logSays(1, "The X11 connection broke"));
    EXPECT_TRUE(logDropsInProgress(id, kNameTaken)) << readFile(logFile(1));
}

}  // namespace
}  // namespace jovra
