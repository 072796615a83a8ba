// A whole flight end to end: the plug-in hosted in simhost flies a scripted
// circuit; the application's link (pose sender and its socket), flight feed,
// recorder, store and scoring run as the application wires them, over loopback.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "CircuitFixture.h"
#include "flight/FlightRecorder.h"
#include "flight/FlightStore.h"
#include "link/DesktopPoseSender.h"
#include "link/FlightFeed.h"
#include "link/QueryDatagrams.h"
#include "tests/support/Eventually.h"

namespace jovra {
namespace {

double uptime() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The application's side of the link: what it builds at launch, minus camera and UI.
struct AppCore {
    std::unique_ptr<FlightRecorder> recorder;
    std::shared_ptr<FlightFeed> feed;
    std::shared_ptr<DesktopPoseSender> sender;

    AppCore(int pluginPort, const FlightStore& store) {
        recorder = std::make_unique<FlightRecorder>(
            store, [] { return std::chrono::system_clock::now(); }, FlightRecorder::defaultMakeID);
        recorder->recoverInProgressFlight();
        // Samples arrive on the feed's queue only, which keeps the recorder on one queue.
        feed = FlightFeed::make([this](const FlightSample& s) { recorder->ingest(s); });
        sender = DesktopPoseSender::make(static_cast<std::uint16_t>(pluginPort), uptime,
                                         [f = feed](std::vector<std::uint8_t> bytes) { f->ingest(bytes, uptime()); });
    }

    ~AppCore() {
        if (sender) sender->close();
        if (feed) feed->drain();
    }

    bool open() {
        if (!sender->open()) return false;
        const auto hello = helloDatagram();
        sender->send(hello);
        sender->centerView(HeadPose{});
        sender->submit(HeadPose{.yaw = 10.0f}, true, uptime());
        return true;
    }

    // A process that dies leaves its checkpoint and nothing else: no close, no store.
    void abandon() {
        sender->close();
        feed->drain();
        (void)recorder.release();  // as after SIGKILL: nothing of it runs again
        feed.reset();
        sender.reset();
    }
};

class FlightEndToEnd : public CircuitFixture {
protected:
    std::filesystem::path support;
    FlightStore store;

    void SetUp() override {
        CircuitFixture::SetUp();
        support = std::filesystem::path(root) / "support";
        std::filesystem::create_directories(support);  // the application makes it at launch
        store = FlightStore::inSupportFolder(support);
    }

    // Flies [from, to) of simulator time one second at a time, letting the
    // application catch up after each second so no datagram is lost to a full queue.
    void fly(AppCore& app, double from, double to) {
        std::string error;
        for (double t = from; t < to; t += 1.0) {
            ASSERT_TRUE(script->runLine("frames 60 0.0166667", &error)) << error;
            app.sender->submit(HeadPose{.yaw = 10.0f}, true, uptime());
            app.sender->tick();
            const double want = simTime() - 0.05;
            ASSERT_TRUE(test::eventually([&] {
                const auto s = app.feed->snapshot();
                return s.flightState && s.flightState->simTimeSec && *s.flightState->simTimeSec >= want;
            })) << "the feed never reached sim time "
                << want;
            app.feed->drain();
        }
    }

    void expectOneCompleteScoredFlight() { expectCircuitStored(store); }
};

TEST_F(FlightEndToEnd, CircuitIsRecordedStoredOnceAndScored) {
    const double seconds = prepare(circuit());
    ASSERT_GT(port, 0);
    AppCore app(port, store);
    ASSERT_TRUE(app.open());
    fly(app, 0, 5);
    EXPECT_EQ(app.sender->link(uptime()), DesktopPoseSender::Link::connected);

    fly(app, 5, seconds);
    EXPECT_TRUE(app.recorder->lastCompletedFlightID().has_value());
    expectOneCompleteScoredFlight();
}

TEST_F(FlightEndToEnd, FlightSurvivesTheApplicationDyingMidAir) {
    const double seconds = prepare(circuit());
    ASSERT_GT(port, 0);
    {
        AppCore first(port, store);
        ASSERT_TRUE(first.open());
        fly(first, 0, 220);  // on the downwind leg
        ASSERT_TRUE(first.recorder->active().has_value()) << static_cast<int>(first.recorder->phase());
        ASSERT_TRUE(std::filesystem::exists(store.inProgressURL)) << store.inProgressURL;
        first.abandon();
    }
    // The simulator flies on while nothing listens, at its own pace: the plug-in keeps
    // a greeting peer's place for a moment of wall-clock time, and a restarted
    // application comes after that.
    std::string error;
    ASSERT_TRUE(script->runLine("realtime on", &error)) << error;
    ASSERT_TRUE(script->runLine("frames 300 0.0166667", &error)) << error;
    ASSERT_TRUE(script->runLine("realtime off", &error)) << error;
    AppCore second(port, store);
    ASSERT_TRUE(second.open());
    fly(second, 225, seconds);
    expectOneCompleteScoredFlight();
}

}  // namespace
}  // namespace jovra
