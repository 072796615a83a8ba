// Local floods at the plug-in's port: a frame reads a bounded number of datagrams
// whatever arrives, the application's poses still get through, and a flood of
// restarts writes a line a second to the simulator's log. Every flood is bounded
// in count and time, with room for a slow machine: each test stops its flood itself.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "Flood.h"
#include "PluginFixture.h"
#include "Wire.h"

namespace {

using simhost::Flood;

class Flooded : public StartedPlugin {
protected:
    static void waitUntilFlowing(const Flood& flood) {
        for (int i = 0; i < 2000 && flood.sent() < 20000 && flood.running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The largest number of pose datagrams read in one frame, from the statistics line.
    unsigned maxDrain() const {
        unsigned most = 0;
        for (const std::string& line : host.logLines()) {
            auto at = line.find("maxDrain=");
            if (at != std::string::npos) most = std::max(most, static_cast<unsigned>(std::stoul(line.substr(at + 9))));
        }
        return most;
    }
};

// Neither junk that starts like a pose nor well-formed poses from other ports
// take the view from an application that keeps sending.
TEST_F(Flooded, TheApplicationsPosesAreAppliedWhileOthersFloodThePort) {
    PoseSpec p;
    p.seq = 1;
    p.yaw = 10;
    app->send(poseDatagram(p));
    frames(20);  // the view's weight is 1 after 0.3 s
    for (Flood::Kind kind : {Flood::Kind::junk, Flood::Kind::forgedPoses, Flood::Kind::mixed}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Flood flood(port, 4, kind, 30'000'000, 20.0);
        waitUntilFlowing(flood);
        const int kFrames = 60;
        int applied = 0;
        for (int i = 0; i < kFrames; ++i) {
            // The flood has refilled the shared queue by the time the pose arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            ++p.seq;
            app->send(poseDatagram(p));
            host.frame(1.0f / 60.0f);
            auto statuses = AppPeer::withMagic(app->receiveAll(), "KVXS");
            if (!statuses.empty() && wire::getU32(&statuses.back()[68]) == p.seq &&
                std::fabs(head("psi") - 25) < 1e-4) {
                ++applied;
            }
        }
        const bool floodedThroughout = flood.running();
        flood.stop();
        EXPECT_TRUE(floodedThroughout);
        EXPECT_GE(applied, kFrames * 9 / 10)
            << "of " << kFrames << " poses, each sent just before its frame, " << applied << " applied";
    }
}

TEST_F(Flooded, AFrameReadsABoundedNumberOfDatagrams) {
    Flood flood(port, 4, Flood::Kind::forgedPoses, 30'000'000, 20.0);
    waitUntilFlowing(flood);
    frames(60, 0.1f);  // 6 s of frames: one statistics line
    const bool floodedThroughout = flood.running();
    flood.stop();
    EXPECT_TRUE(floodedThroughout);
    ASSERT_TRUE(host.logged("maxDrain="));
    EXPECT_GT(maxDrain(), 0u);
    EXPECT_LE(maxDrain(), 128u);  // 64 from the peer's socket, 64 from the shared one
}

TEST_F(Flooded, RepeatedRestartsLogALineASecondWithTheCountLeftOut) {
    // 5000 then 1 is a restart; 5000 after 1 is merely newer. 15 restarts in one frame.
    PoseSpec p;
    for (int i = 0; i < 30; ++i) {
        p.seq = i % 2 == 0 ? 5000 : 1;
        app->send(poseDatagram(p));
    }
    frames(1);
    EXPECT_EQ(host.countLogged("sender restart detected"), 1u);
    EXPECT_TRUE(host.logged("sender restart detected (seq 5000 -> 1), resyncing"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    frames(1);
    EXPECT_TRUE(host.logged("sender restart detected 14 more times in the last second (not logged)"));
    EXPECT_EQ(host.countLogged("sender restart detected"), 2u);
}

}  // namespace
