// The application keeps the plug-in's reports while it records: another local sender
// of hellos, an application of another protocol and a second instance on the same
// data folder never take them, and the second instance records once the first is gone.
#include <poll.h>

#include "AppProcessFixture.h"
#include "flight/RecorderLock.h"
#include "link/UdpSocket.h"

namespace jovra {
namespace {

Bytes pose(std::uint16_t version, std::size_t length) {
    PoseSpec p;
    p.version = version;
    return poseDatagram(p, length);
}

Bytes query(std::uint16_t version, std::size_t length) {
    Bytes q = helloDatagram();
    q[4] = static_cast<std::uint8_t>(version);
    q.resize(length, 0);
    return q;
}

// Another local program: sends its datagrams in turn to the plug-in, one every
// `period`, and counts the status datagrams it gets back, and those that say it
// speaks another protocol.
class LocalSender {
public:
    LocalSender(int pluginPort, std::vector<Bytes> datagrams, std::chrono::milliseconds period)
        : socket_(UdpSocket::openLoopback()),
          pluginPort_(static_cast<std::uint16_t>(pluginPort)),
          datagrams_(std::move(datagrams)),
          period_(period) {
        if (socket_) thread_ = std::thread([this] { run(); });
    }
    ~LocalSender() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }

    bool isOpen() const { return socket_ != nullptr; }
    int statuses() const { return statuses_; }
    int flagged() const { return flagged_; }

private:
    void run() {
        std::uint8_t buffer[2048];
        std::size_t next = 0;
        for (auto due = std::chrono::steady_clock::now(); running_;) {
            if (std::chrono::steady_clock::now() >= due) {
                socket_->sendTo(datagrams_[next++ % datagrams_.size()], pluginPort_);
                due += period_;
            }
            pollfd fd{socket_->descriptor(), POLLIN, 0};
            if (::poll(&fd, 1, 10) <= 0) continue;
            while (const auto got = socket_->receive(buffer)) {
                if (got->size != 80 || std::memcmp(buffer, "KVXS", 4) != 0) continue;
                ++statuses_;
                if (buffer[6] & 4) ++flagged_;
            }
        }
    }

    std::unique_ptr<UdpSocket> socket_;
    const std::uint16_t pluginPort_;
    const std::vector<Bytes> datagrams_;
    const std::chrono::milliseconds period_;
    std::atomic<bool> running_{true};
    std::atomic<int> statuses_{0};
    std::atomic<int> flagged_{0};
    std::thread thread_;
};

class AppLink : public AppProcess {
protected:
    // The circuit flown fast from where it stands, stored complete; then quit.
    void flyTheCircuitToTheEnd(double seconds) {
        flyFast(seconds);
        ASSERT_TRUE(awaitCompletedFlight()) << "no flight stored";
        quit();
    }

    // The stored circuit is whole: no stretch of it missing, and the touchdown where it
    // was. (Reports taken by another sender cost tens of seconds at a time; a busy
    // machine may still cost a few at twenty times real time.)
    void expectTheWholeCircuitStored() {
        expectCircuitStored(store);
        const auto flights = store.loadAll();
        ASSERT_EQ(flights.size(), 1u);
        const FlightRecord& flight = flights[0];
        for (std::size_t i = 1; i < flight.track.size(); ++i)
            EXPECT_LT(flight.track[i].simTimeSec - flight.track[i - 1].simTimeSec, 20) << "at " << i;
        for (const FlightEventSnapshot& e : flight.events)
            if (e.kind == FlightEventSnapshot::Kind::touchdown) EXPECT_NEAR(e.simTimeSec, kTouchdown, 0.5);
    }
};

TEST_F(AppLink, AnotherSendersHellosNeverTakeTheReportsOfAnApplicationThatDoesNotTrack) {
    const double seconds = prepare(circuit());
    startLink();
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());
    LocalSender intruder(port, {helloDatagram()}, std::chrono::milliseconds(500));
    ASSERT_TRUE(intruder.isOpen());
    flyTheCircuitToTheEnd(seconds);
    ASSERT_FALSE(HasFatalFailure());
    expectTheWholeCircuitStored();
    EXPECT_EQ(intruder.statuses(), 0) << "the other sender took the reports";
}

TEST_F(AppLink, AnApplicationOfAnotherProtocolLearnsSoButNeverTakesTheReports) {
    const double seconds = prepare(circuit());
    // The plug-in has no peer: an older application's pose makes it the peer, and the
    // status tells it that it needs an update.
    {
        LocalSender older(port, {pose(3, 48)}, std::chrono::milliseconds(10));
        ASSERT_TRUE(older.isOpen());
        EXPECT_TRUE(realTime(patience(), [&] { return older.flagged() > 0; })) << "the older application was not told";
        EXPECT_EQ(older.flagged(), older.statuses());
    }
    // Once it is gone, ours takes over; another protocol's datagrams never take its place.
    startLink();
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());
    LocalSender other(port, {pose(3, 48), pose(4, 47), query(2, 14), query(0, 13)}, std::chrono::milliseconds(20));
    ASSERT_TRUE(other.isOpen());
    flyTheCircuitToTheEnd(seconds);
    ASSERT_FALSE(HasFatalFailure());
    expectTheWholeCircuitStored();
    EXPECT_EQ(other.statuses(), 0) << "the other protocol's sender took the reports";
}

// Two instances on one data folder, as the same user in two sessions: the second
// speaks straight to the plug-in, the first through the relay.
class AppSecondInstance : public AppLink {
protected:
    int second = 0;

    void startBoth() {
        startLink();
        launch(false);
        awaitApplication();
        ASSERT_FALSE(HasFatalFailure());
        second = launchSecondInstance(static_cast<std::uint16_t>(port));
        ASSERT_TRUE(
            realTime(patience(), [&] { return logSays(second, "Another JOVRA Desktop is recording flights in"); }));
    }
};

TEST_F(AppSecondInstance, LeavesThePlugInsReportsToTheRecordingOne) {
    const double seconds = prepare(circuit());
    startBoth();
    ASSERT_FALSE(HasFatalFailure());
    flyTheCircuitToTheEnd(seconds);
    ASSERT_FALSE(HasFatalFailure());
    expectTheWholeCircuitStored();
}

// The simulator started after both, the second instance tracking the face clip and
// told to Center View again and again: it neither greets the plug-in nor sends it a
// pose, so every report goes to the one that records, which keeps the whole flight.
TEST_F(AppSecondInstance, ThatTracksSendsThePlugInNothingAndTheRecordingOneKeepsTheWholeFlight) {
    if (std::system("command -v xdotool >/dev/null") != 0 || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs xdotool and an X display of its own";
    // The simulator's port is known before it starts.
    {
        const auto probe = UdpSocket::openLoopback();
        ASSERT_TRUE(probe);
        port = probe->localPort();
    }
    ::setenv("ORVANEBRIDGE_PORT", std::to_string(port).c_str(), 1);
    startLink();
    // Without a display the recording one grabs no hot keys: Center View is the second's.
    extraEnv = {{"DISPLAY", ""}};
    launch(false);
    extraEnv.clear();
    const fs::path lock = store.inProgressURL.parent_path() / RecorderLock::kFileName;
    ASSERT_TRUE(test::eventually([&] { return hasOpen(app, lock); })) << "the first one does not record";
    std::atomic<int> fromSecond{0};
    LoopbackRelay link2(static_cast<std::uint16_t>(port), [&](bool fromApplication, auto, double) {
        if (fromApplication) ++fromSecond;
    });
    ASSERT_TRUE(link2.isOpen());
    second = launchSecondInstance(link2.port(), true);
    ASSERT_TRUE(realTime(patience(), [&] { return logSays(second, "Another JOVRA Desktop is recording flights in"); }));

    const double seconds = prepare(circuit());
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());
    // Center View again every 20 s of the flight, so the second one has its neutral
    // pose whenever its face is found.
    double lastPress = -1e9;
    while (simTime() < seconds - 1e-6 && !HasFatalFailure()) {
        if (simTime() - lastPress >= 20) {
            lastPress = simTime();
            EXPECT_EQ(std::system("xdotool key ctrl+alt+c"), 0);
        }
        for (int i = 0; i < 6; ++i) flyStep();
    }
    ASSERT_TRUE(awaitCompletedFlight()) << "no flight stored";
    quit();
    ASSERT_FALSE(HasFatalFailure());
    expectTheWholeCircuitStored();
    EXPECT_EQ(fromSecond.load(), 0) << "the second instance spoke to the plug-in";
    EXPECT_FALSE(host.logged("eye reference captured")) << "a pose of the second one moved the view";
}

TEST_F(AppSecondInstance, RecordsOnceTheRecordingOneIsKilled) {
    const double seconds = prepare(circuit());
    runLine("frames 1 20");  // on the taxiway
    startBoth();
    ASSERT_FALSE(HasFatalFailure());
    kill(SIGKILL);
    ASSERT_TRUE(realTime(patience(), [&] { return logSays(second, "this one does now"); }))
        << "the second never took over";
    // The plug-in's reports leave the first one's place for the second's.
    int before = -1, quietChecks = 0;
    ASSERT_TRUE(realTime(patience(), [&] {
        const int now = reportsToApp.load();
        quietChecks = now == before ? quietChecks + 1 : 0;
        before = now;
        return quietChecks >= 30;
    })) << "the reports still go to the killed one";
    ASSERT_LT(simTime(), 55) << "no time left before the take-off roll";

    app = other;
    other = -1;
    flyTheCircuitToTheEnd(seconds);
    ASSERT_FALSE(HasFatalFailure());
    expectTheWholeCircuitStored();
}

}  // namespace
}  // namespace jovra
