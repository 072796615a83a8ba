// The recorder of the running application against a crash just after touchdown, a
// full disk, and a second instance on the same data folder.
#include <sys/mount.h>

#include <cerrno>

#include "AppProcessFixture.h"
#include "tests/link/FlightFeedDatagrams.h"

namespace jovra {
namespace {

using Kind = FlightEventSnapshot::Kind;

constexpr double kTouchdown = 350.1;  // the circuit's first ground contact

class AppRecorder : public AppProcess {
protected:
    fs::path mounted;
    pid_t other = -1;

    void TearDown() override {
        if (other > 0) {
            ::kill(other, SIGKILL);
            waitpid(other, nullptr, 0);
        }
        if (app > 0) kill(SIGKILL);
        if (!mounted.empty()) umount2(mounted.c_str(), MNT_DETACH);
        AppProcess::TearDown();
    }

    // The taxi in one step: it comes before the takeoff, so the flight has no gap.
    void skipTaxi() {
        if (simTime() < 60) runLine("frames 1 " + std::to_string(60 - simTime()));
    }

    // The take-off and climb-out fast, the circuit to the start of the final in one step
    // (a gap the recorder notes and flies on through; such a flight is not scored), then
    // fast to `until`: a touchdown in a few seconds.
    void flyToFinal(double until) {
        skipTaxi();
        flyFast(100);
        runLine("frames 1 " + std::to_string(295 - simTime()));
        flyFast(until);
    }

    // One simulator frame after another on the wall clock until `done`, or `seconds`.
    template <class Done>
    bool flyLive(double seconds, Done done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (auto next = std::chrono::steady_clock::now(); next < until && !HasFatalFailure();) {
            if (done()) return true;
            runLine("frames 1 0.0166667");
            std::this_thread::sleep_until(next += std::chrono::microseconds(16'667));
        }
        return done();
    }
};

class AppRecorderKill : public AppRecorder, public ::testing::WithParamInterface<double> {};

TEST_P(AppRecorderKill, AKillJustAfterTheTouchdownIsLoggedKeepsTheTouchdown) {
    prepare(circuit());
    startLink();
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());
    // Fast until a tenth of a second before the touchdown: the periodic checkpoints are
    // as frequent as they get, so the last one was at most about a second ago.
    flyToFinal(kTouchdown - 0.1);
    ASSERT_TRUE(flyLive(patience(), [&] { return logSays(1, ": touchdown at sim time"); })) << "no touchdown logged";
    const auto killAt = std::chrono::steady_clock::now() + std::chrono::duration<double>(GetParam());
    flyLive(GetParam() + 1, [&] { return std::chrono::steady_clock::now() >= killAt; });
    kill(SIGKILL);

    const auto flight = restartAndLoadSalvagedFlight();
    ASSERT_TRUE(flight);
    EXPECT_TRUE(hasEvent(*flight, Kind::touchdown));
    EXPECT_TRUE(flight->summary.touchdownVsFpm.has_value());
}

INSTANTIATE_TEST_SUITE_P(SecondsAfterTouchdown, AppRecorderKill, ::testing::Values(0.2, 0.5, 1.0));

TEST_F(AppRecorder, AFlightFinishedOnAFullDiskIsStoredSoonAfterRoomReturnsAndTheNoticeSaidWhy) {
    // A small file system of its own for the data folder, so it can be filled.
    const fs::path data = home / "data";
    if (mount("jovra-test", data.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0700") != 0)
        GTEST_SKIP() << "mounting a small tmpfs for the data folder is not permitted here (" << std::strerror(errno)
                     << "); this test needs root";
    mounted = data;
    const double seconds = prepare(circuit());
    startLink();
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());

    // Full before the takeoff.
    const fs::path filler = data / "filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string chunk(64 << 10, 'x');
        for (int i = 0; i < 1024 && out; ++i) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            out.flush();
        }
    }
    ASSERT_LT(fs::space(data).available, 64u << 10);
    skipTaxi();
    flyFast(seconds);
    ASSERT_TRUE(appRunning());
    // The flight is finished and refused; it was said once why.
    ASSERT_TRUE(realTime(patience(), [&] { return logSays(1, "could not be stored"); })) << "the flight never finished";
    const std::string log = readFile(logFile(1));
    const std::string notice = "No space left on the disk holding " + store.inProgressURL.parent_path().string();
    EXPECT_NE(log.find(notice), std::string::npos);
    EXPECT_EQ(log.find(notice), log.rfind(notice)) << "said more than once";
    EXPECT_TRUE(store.loadAll().empty());

    // Room again, the application still running: the flight is stored within seconds.
    fs::remove(filler);
    EXPECT_TRUE(realTime(patience(), [&] { return !store.loadAll().empty(); })) << "not stored once there was room";
    quit();
    expectCircuitStored(store);
}

TEST_F(AppRecorder, ASecondInstanceOnTheSameDataFolderRecordsNothingAndSaysSo) {
    const double seconds = prepare(circuit());
    startLink();
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());
    skipTaxi();
    flyFast(100);  // the first one records a flight
    ASSERT_TRUE(realTime(patience(), [&] { return fs::exists(store.inProgressURL); }));

    // The same user in another session: a runtime folder of its own, so the
    // single-instance guard does not see the first, and a link of its own.
    fs::create_directories(home / "runtime-2");
    fs::permissions(home / "runtime-2", fs::perms::owner_all, fs::perm_options::replace);
    LoopbackRelay link2(9, nullptr);  // nothing answers: the test speaks for the simulator
    ASSERT_TRUE(link2.isOpen());
    const pid_t first = app;
    extraEnv = {{"XDG_RUNTIME_DIR", (home / "runtime-2").string()},
                {"JOVRA_PLUGIN_PORT", std::to_string(link2.port())}};
    launch(false);
    other = app;
    app = first;
    const int second = launches;
    ASSERT_TRUE(realTime(patience(), [&] { return link2.applicationPort() != 0; }))
        << "the second instance never said hello";
    EXPECT_TRUE(realTime(patience(), [&] { return logSays(second, "Another JOVRA Desktop is recording flights in"); }));

    // A whole short flight reaches the second one: a takeoff, then a restarted sim clock
    // that ends it, which a recorder would store at once.
    float t = 1000;
    link2.sendToApplication(testdata::flightState(true, t));
    for (int i = 0; i < 30; ++i) {
        link2.sendToApplication(testdata::flightState(false, t += 1));
        realTime(0.02, [] { return false; });
    }
    link2.sendToApplication(testdata::flightState(true, 10));
    realTime(1, [] { return false; });
    ::kill(other, SIGTERM);
    int status = -1;
    waitpid(other, &status, 0);
    other = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(logSays(second, ": takeoff at sim time"));
    EXPECT_TRUE(store.loadAll().empty()) << "the second instance stored a flight";

    // The first one's flight goes on and is stored complete.
    flyFast(seconds);
    ASSERT_TRUE(awaitCompletedFlight()) << "no flight stored";
    quit();
    expectCircuitStored(store);
}

}  // namespace
}  // namespace jovra
