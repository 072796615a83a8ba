// The recorder of the running application against a crash just after touchdown, a
// full disk, and a second instance on the same data folder.
#include <sys/mount.h>

#include <cerrno>

#include "AppProcessFixture.h"
#include "tests/link/FlightFeedDatagrams.h"

namespace jovra {
namespace {

using Kind = FlightEventSnapshot::Kind;

class AppRecorder : public AppProcess {
protected:
    fs::path mounted;

    void TearDown() override {
        if (other > 0) {
            ::kill(other, SIGKILL);
            waitpid(other, nullptr, 0);
            other = -1;
        }
        if (app > 0) kill(SIGKILL);
        if (!mounted.empty()) umount2(mounted.c_str(), MNT_DETACH);
        AppProcess::TearDown();
    }

    // The application on a data folder of a small file system of its own, full before
    // the takeoff, flies the circuit until the finished flight is refused. False where
    // mounting is not permitted (errno says why).
    bool flyOntoAFullDataFolder(const fs::path& data, const fs::path& filler) {
        if (mount("jovra-test", data.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0700") != 0) return false;
        mounted = data;
        const double seconds = prepare(circuit());
        startLink();
        launch(false);
        awaitApplication();
        if (HasFatalFailure()) return true;
        {
            std::ofstream out(filler, std::ios::binary);
            const std::string chunk(64 << 10, 'x');
            for (int i = 0; i < 1024 && out; ++i) {
                out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                out.flush();
            }
        }
        EXPECT_LT(fs::space(data).available, 64u << 10);
        skipTaxi();
        flyFast(seconds);
        EXPECT_TRUE(appRunning());
        EXPECT_TRUE(realTime(patience(), [&] { return logSays(1, "could not be stored"); }))
            << "the flight never finished";
        return true;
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
    const fs::path data = home / "data";
    const fs::path filler = data / "filler";
    if (!flyOntoAFullDataFolder(data, filler))
        GTEST_SKIP() << "mounting a small tmpfs for the data folder is not permitted here (" << std::strerror(errno)
                     << "); this test needs root";
    // The flight is finished and refused; it was said once why.
    ASSERT_FALSE(HasFailure());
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

// Ended while the disk is still full (SIGTERM, as at logout): the flight kept in memory
// cannot be kept anywhere the next start looks, and the log says which flight is lost.
TEST_F(AppRecorder, AFlightStillRefusedWhenTheApplicationIsEndedIsLoggedAsDropped) {
    const fs::path data = home / "data";
    if (!flyOntoAFullDataFolder(data, data / "filler"))
        GTEST_SKIP() << "mounting a small tmpfs for the data folder is not permitted here (" << std::strerror(errno)
                     << "); this test needs root";
    ASSERT_FALSE(HasFailure());
    const std::string refused = readFile(logFile(1));
    const std::string mark = "JOVRA Desktop: flight ";
    const auto at = refused.rfind(mark, refused.find(" could not be stored"));
    ASSERT_NE(at, std::string::npos);
    const std::string id = refused.substr(at + mark.size(), 36);
    ASSERT_TRUE(Uuid::parse(id)) << id;

    quit();
    const std::string log = readFile(logFile(1));
    EXPECT_NE(log.find(mark + id + " (started "), std::string::npos) << log;
    EXPECT_NE(log.find(") is dropped: it could not be stored (No space left on device)"), std::string::npos);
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

    // The same user in another session, with a link of its own.
    LoopbackRelay link2(9, nullptr);  // nothing answers: the test speaks for the simulator
    ASSERT_TRUE(link2.isOpen());
    const int second = launchSecondInstance(link2.port());
    std::optional<std::uint16_t> secondPort;
    ASSERT_TRUE(realTime(patience(), [&] { return (secondPort = loopbackUdpPortOf(other)).has_value(); }));
    EXPECT_TRUE(realTime(patience(), [&] { return logSays(second, "Another JOVRA Desktop is recording flights in"); }));

    // A whole short flight reaches the second one all the same: a takeoff, then a
    // restarted sim clock that ends it, which a recorder would store at once.
    float t = 1000;
    link2.sendTo(testdata::flightState(true, t), *secondPort);
    for (int i = 0; i < 30; ++i) {
        link2.sendTo(testdata::flightState(false, t += 1), *secondPort);
        realTime(0.02, [] { return false; });
    }
    link2.sendTo(testdata::flightState(true, 10), *secondPort);
    realTime(1, [] { return false; });
    ::kill(other, SIGTERM);
    int status = -1;
    waitpid(other, &status, 0);
    other = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(logSays(second, ": takeoff at sim time"));
    EXPECT_TRUE(store.loadAll().empty()) << "the second instance stored a flight";
    // Nor did it ask the plug-in for reports: they are the recording one's.
    EXPECT_EQ(link2.applicationPort(), 0) << "the second instance said hello";

    // The first one's flight goes on and is stored complete.
    flyFast(seconds);
    ASSERT_TRUE(awaitCompletedFlight()) << "no flight stored";
    quit();
    expectCircuitStored(store);
}

}  // namespace
}  // namespace jovra
