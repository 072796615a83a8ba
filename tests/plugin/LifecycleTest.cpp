// Start, stop and how the plug-in copes with what the simulator lacks.
#include <arpa/inet.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "PluginFixture.h"

namespace {

using Lifecycle = PluginFixture;

TEST_F(Lifecycle, StartsListensAndStopsCleanly) {
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(host.pluginName(), "Orvane Head Tracker");
    EXPECT_EQ(host.pluginSignature(), "com.velmorth.orvanebridge");
    EXPECT_EQ(host.pluginDescription(), "Moves the 3D cockpit view with head tracking from JOVRA Desktop's webcam.");
    EXPECT_EQ(host.features().at("XPLM_USE_NATIVE_PATHS"), 1);
    EXPECT_EQ(host.flightLoopCount(), 1u);
    EXPECT_GT(port, 0);
    EXPECT_TRUE(host.logged("KVXT: started | build "));
    EXPECT_TRUE(
        host.logged("| signs X=+1 Y=+1 Z=-1 yaw=+1 pitch=-1 roll=-1 | gains trans=1.0 gainY=2.0 yaw=2.5 "
                    "pitch=2.0 roll=1.0 | clamp 0.35m/80deg"));
    // Where no discovery daemon runs, that is logged once and the plug-in runs on.
    EXPECT_LE(host.countLogged("discovery unavailable"), 1u);
    frames(10);
    host.stop();
    EXPECT_EQ(host.flightLoopCount(), 0u);
    EXPECT_TRUE(host.logged("KVXT: stopped"));
    // No pose ever arrived, so the view was never touched and no statistics were logged.
    EXPECT_EQ(host.ref("sim/graphics/view/pilots_head_x")->writes, 0u);
    EXPECT_FALSE(host.logged("recv="));
    EXPECT_EQ(host.offThreadCalls(), 0u);
}

// Like the simulator, the host runs no flight loop of a disabled plug-in: nothing
// is sent and no pose moves the view until it is enabled again.
TEST_F(Lifecycle, FlightLoopsRunOnlyWhileEnabled) {
    ASSERT_EQ(start(), 1);
    auto app = peer();
    host.disable();
    PoseSpec p;
    p.yaw = 10;
    app->send(poseDatagram(p));
    frames(3);
    EXPECT_TRUE(app->receiveAll().empty());
    EXPECT_EQ(host.ref("sim/graphics/view/pilots_head_psi")->writes, 0u);
    ASSERT_EQ(host.enable(), 1);
    frames(1);
    EXPECT_FALSE(AppPeer::withMagic(app->receiveAll(), "KVXS").empty());
    EXPECT_NEAR(head("psi"), 25 * (1.0f / 60.0f) / 0.3f, 1e-4);
}

TEST_F(Lifecycle, FailsWhenItsPortIsTaken) {
    int blocker = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(blocker, reinterpret_cast<sockaddr*>(&addr), &len);
    const int taken = ntohs(addr.sin_port);
    setenv("ORVANEBRIDGE_PORT", std::to_string(taken).c_str(), 1);
    EXPECT_EQ(start(), 0);
    EXPECT_TRUE(host.logged("bind() to port " + std::to_string(taken) + " failed"));
    EXPECT_EQ(host.flightLoopCount(), 0u);
    close(blocker);
}

struct MissingCase {
    const char* ref;  // null: the METAR function instead
    int started;
    const char* line;  // expected log line, null: none
};

class MissingReference : public PluginFixture, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingReference, StartsOrFailsAsTheGroupRequires) {
    const MissingCase& c = GetParam();
    if (c.ref) {
        host.makeMissing(c.ref);
    } else {
        host.setMetarAvailable(false);
    }
    EXPECT_EQ(start(), c.started);
    if (c.line) {
        EXPECT_TRUE(host.logged(std::string("KVXT: ") + c.line)) << c.line;
    }
    if (c.started) {
        EXPECT_EQ(host.flightLoopCount(), 1u);
    } else {
        EXPECT_EQ(host.flightLoopCount(), 0u);
        EXPECT_FALSE(host.logged("listening on UDP"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, MissingReference,
    ::testing::Values(
        MissingCase{"sim/graphics/view/pilots_head_the", 0, "missing dataref sim/graphics/view/pilots_head_the"},
        MissingCase{"sim/graphics/view/pilots_head_x", 0, "missing dataref sim/graphics/view/pilots_head_x"},
        MissingCase{"sim/aircraft/view/acf_peY", 0, "missing acf_pe datarefs"},
        MissingCase{"sim/graphics/view/view_type", 1, nullptr},
        MissingCase{"sim/flightmodel/position/theta", 1,
                    "some flight datarefs missing — telemetry will report unavailable"},
        MissingCase{"sim/flightmodel/position/hpath", 1, "hpath missing — ground track will report unavailable"},
        MissingCase{"sim/weather/aircraft/qnh_pas", 1,
                    "XP12 weather datarefs missing — weather will report unavailable"},
        MissingCase{"sim/flightmodel/position/y_agl", 1,
                    "flight-state datarefs missing (onground=ok agl=MISSING) — recording will report unavailable"},
        MissingCase{"sim/aircraft/view/acf_tailnum", 1, nullptr},
        MissingCase{nullptr, 1, "XPLMGetMETARForAirport unavailable — no METAR on this sim"}));

}  // namespace
