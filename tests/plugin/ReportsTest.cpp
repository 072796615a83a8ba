// What the plug-in reports back, and when: flags from the datarefs, the report
// cadence, the airports report from the index, and the scan's outcome.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "PluginFixture.h"
#include "Wire.h"
#include "tests/support/Eventually.h"

namespace {

class Reports : public PluginFixture {
protected:
    std::unique_ptr<AppPeer> app;

    // Starts with the given apt.dat (none when empty), waits for the scan to end
    // and makes the test peer the plug-in's peer.
    void startWith(const std::string& aptDat) {
        if (!aptDat.empty()) writeAptDat(aptDat);
        ASSERT_EQ(start(), 1);
        ASSERT_TRUE(awaitAptDat());
        app = peer();
        app->send(helloDatagram());
        app->receiveAll();
    }

    std::vector<Bytes> framesAndCollect(int n, float dt) {
        std::vector<Bytes> all;
        for (int i = 0; i < n; ++i) {
            host.frame(dt);
            for (Bytes& b : app->receiveAll()) all.push_back(std::move(b));
        }
        return all;
    }
};

std::string aptAirport(const std::string& ident, double lat, double lon, int runways, int elevation = 0) {
    std::ostringstream out;
    out << "1 " << elevation << " 0 0 " << ident << " Test Field\n";
    out << "1302 datum_lat " << lat << "\n1302 datum_lon " << lon << "\n";
    for (int k = 0; k < runways; ++k) {
        out << "100 30.00 1 0 0.25 1 2 1 " << (k + 1) << " " << lat << " " << lon << " 0 0 3 10 1 2 " << (k + 19) << " "
            << lat + 0.01 << " " << lon << " 0 0 3 10 1 2\n";
    }
    return out.str();
}

TEST_F(Reports, CadenceOfEachKindAndTheCatchUpAfterALongFrame) {
    startWith("");
    host.message(0, 102, 0);  // identity goes out on the next frame
    // Frame times that floats hold exactly, so that the cadence has no rounding.
    auto all = framesAndCollect(41, 0.125f);
    EXPECT_EQ(AppPeer::withMagic(all, "KVXS").size(), 41u);
    EXPECT_EQ(AppPeer::withMagic(all, "KVXF").size(), 41u);
    EXPECT_EQ(AppPeer::withMagic(all, "KVXA").size(), 5u);
    EXPECT_EQ(AppPeer::withMagic(all, "KVXW").size(), 2u);
    EXPECT_EQ(AppPeer::withMagic(all, "KVXI").size(), 2u);  // at once, then 5 s later
    // A frame of an hour fires each report once, not once a frame until caught up.
    all = framesAndCollect(1, 3600.5f);
    EXPECT_EQ(AppPeer::withMagic(all, "KVXA").size(), 1u);
    EXPECT_EQ(AppPeer::withMagic(all, "KVXW").size(), 1u);
    EXPECT_EQ(AppPeer::withMagic(all, "KVXI").size(), 1u);
    // The timers keep their phase: 0.125 s past the airports' second before the long
    // frame, 0.625 s after it, so the next airports report is due 0.375 s later, and
    // the weather (1.625 s into its two) on the same frame.
    all = framesAndCollect(2, 0.125f);
    EXPECT_EQ(AppPeer::withMagic(all, "KVXA").size(), 0u);
    all = framesAndCollect(1, 0.125f);
    EXPECT_EQ(AppPeer::withMagic(all, "KVXA").size(), 1u);
    EXPECT_EQ(AppPeer::withMagic(all, "KVXW").size(), 1u);
    EXPECT_EQ(AppPeer::withMagic(all, "KVXI").size(), 0u);
}

TEST_F(Reports, FlightStateFlagsFollowTheSimulator) {
    startWith("");
    auto flags = [&] {
        auto fs = AppPeer::withMagic(framesAndCollect(1, 0.02f), "KVXF");
        EXPECT_EQ(fs.size(), 1u);
        return fs.empty() ? -1 : wire::getU16(&fs[0][6]);
    };
    EXPECT_EQ(flags(), 0x3F);
    host.setNumber("sim/time/paused", 1);
    EXPECT_EQ(flags(), 0x7F);
    host.setNumber("sim/time/paused", 0);
    host.setNumber("sim/time/is_in_replay", 1);
    EXPECT_EQ(flags(), 0xBF);
    host.setNumber("sim/flightmodel/failures/onground_any", 0);
    host.setNumber("sim/flightmodel/position/y_agl", 304.8);
    auto fs = AppPeer::withMagic(framesAndCollect(1, 0.02f), "KVXF");
    ASSERT_EQ(fs.size(), 1u);
    EXPECT_EQ(wire::getU16(&fs[0][6]), 0xBD);
    EXPECT_NEAR(wire::getF32(&fs[0][8]), 1000.0, 0.01);
}

TEST_F(Reports, MissingGroupsClearTheirFlags) {
    host.makeMissing("sim/flightmodel/position/longitude");
    host.makeMissing("sim/flightmodel/position/hpath");
    host.makeMissing("sim/weather/aircraft/qnh_pas");
    host.makeMissing("sim/time/is_in_replay");
    host.makeMissing("sim/aircraft/view/acf_ICAO");
    startWith(aptAirport("KSEA", 47.46, -122.31, 1));
    host.message(0, 102, 0);
    auto all = framesAndCollect(21, 0.1f);
    auto status = AppPeer::withMagic(all, "KVXS");
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(wire::getU16(&status.back()[16]), 0);
    for (std::size_t off = 20; off < 80; ++off) EXPECT_EQ(status.back()[off], 0) << off;
    EXPECT_EQ(wire::getU16(&AppPeer::withMagic(all, "KVXF").back()[6]) & 0x20, 0);
    EXPECT_TRUE(AppPeer::withMagic(all, "KVXA").empty());  // no position, no airports report
    auto weather = AppPeer::withMagic(all, "KVXW");
    ASSERT_EQ(weather.size(), 1u);
    EXPECT_EQ(wire::getU16(&weather[0][6]), 0);
    auto identity = AppPeer::withMagic(all, "KVXI");
    ASSERT_EQ(identity.size(), 1u);
    EXPECT_EQ(wire::getU16(&identity[0][6]), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&identity[0][8]), "N172SP");
}

TEST_F(Reports, AirportsReportCapsAirportsAndRunways) {
    // 50 airports within 150 nm, nearest first by construction; the four nearest
    // have 8 runways each, so the 24 runway entries come from the first three.
    std::string apt = "I\n1200 test\n";
    for (int i = 0; i < 50; ++i) {
        apt += aptAirport("A" + std::to_string(100 + i), 50.0 + 0.02 * (i + 1), 8.0, i < 4 ? 8 : 1);
    }
    host.setNumber("sim/flightmodel/position/latitude", 50.0);
    host.setNumber("sim/flightmodel/position/longitude", 8.0);
    host.setMetar("A100", "A100 171250Z 27015KT 9999 FEW035 15/08 Q1013");
    startWith(apt);
    auto all = framesAndCollect(21, 0.1f);
    auto airports = AppPeer::withMagic(all, "KVXA");
    ASSERT_EQ(airports.size(), 2u);
    const Bytes& a = airports[0];
    EXPECT_EQ(wire::getU16(&a[6]), 3);
    EXPECT_EQ(wire::getU16(&a[16]), 44);
    EXPECT_EQ(wire::getU16(&a[18]), 24);
    ASSERT_EQ(a.size(), 20u + 16u * 44 + 28u * 24);
    EXPECT_STREQ(reinterpret_cast<const char*>(&a[20]), "A100");
    EXPECT_STREQ(reinterpret_cast<const char*>(&a[20 + 16 * 43]), "A143");
    const std::size_t runways = 20 + 16 * 44;
    for (int j = 0; j < 24; ++j) EXPECT_EQ(a[runways + 28 * j], j / 8) << j;
    EXPECT_EQ(wire::getU16(&a[runways + 2]), 300);
    // The METAR is looked up for the nearest airport of the last airports report.
    auto weather = AppPeer::withMagic(all, "KVXW");
    ASSERT_EQ(weather.size(), 1u);
    EXPECT_EQ(wire::getU16(&weather[0][6]), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(&weather[0][28]), "A100");
    EXPECT_STREQ(reinterpret_cast<const char*>(&weather[0][36]), "A100 171250Z 27015KT 9999 FEW035 15/08 Q1013");
    EXPECT_EQ(host.offThreadCalls(), 0u);
}

TEST_F(Reports, WithoutAptDatTheReportSaysTheScanFailed) {
    startWith("");
    EXPECT_TRUE(host.logged("KVXT: apt.dat not read from " + root +
                            "Global Scenery/Global Airports/Earth nav data/apt.dat — airports unavailable"));
    auto airports = AppPeer::withMagic(framesAndCollect(11, 0.1f), "KVXA");
    ASSERT_EQ(airports.size(), 1u);
    EXPECT_EQ(airports[0].size(), 20u);
    EXPECT_EQ(wire::getU16(&airports[0][6]), 2);
    app->send(airportQuery("KSEA"));  // no index: no answer
    EXPECT_TRUE(AppPeer::withMagic(framesAndCollect(1, 0.01f), "KVXA").empty());
    EXPECT_EQ(host.offThreadCalls(), 0u);
}

TEST_F(Reports, DetailRepliesFromTheFixture) {
    std::ifstream in(std::string(JOVRA_FIXTURES_DIR) + "/plugin/apt-small.dat", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    startWith(text.str());
    EXPECT_TRUE(host.logged("KVXT: apt.dat indexed: 14 airports, 35 runways"));
    struct Case {
        const char* ident;
        std::size_t runways;
        std::int16_t elevation;
    };
    for (const Case& c : {Case{"X30RWY", 24, 10}, Case{"XHIGH", 0, -32768}, Case{"XDEEP", 1, -2000}}) {
        SCOPED_TRACE(c.ident);
        app->send(airportQuery(c.ident));
        auto replies = AppPeer::withMagic(framesAndCollect(1, 0.01f), "KVXA");
        ASSERT_EQ(replies.size(), 1u);
        const Bytes& r = replies[0];
        ASSERT_EQ(r.size(), 36 + 28 * c.runways + 2);
        EXPECT_EQ(wire::getU16(&r[6]), 7);
        EXPECT_EQ(wire::getU16(&r[18]), c.runways);
        EXPECT_STREQ(reinterpret_cast<const char*>(&r[20]), c.ident);
        EXPECT_EQ(static_cast<std::int16_t>(wire::getU16(&r[r.size() - 2])), c.elevation);
    }
    app->send(airportQuery("XDEEP"));
    auto deep = AppPeer::withMagic(framesAndCollect(1, 0.01f), "KVXA");
    ASSERT_EQ(deep.size(), 1u);
    EXPECT_EQ(wire::getU16(&deep[0][36 + 2]), 452);  // 45.27 m, in tenths, cut toward zero
    app->send(airportQuery("NOPE"));
    EXPECT_TRUE(AppPeer::withMagic(framesAndCollect(1, 0.01f), "KVXA").empty());
}

// A scan that is still reading when the plug-in stops ends at once: the file is
// sparse and far larger than any real apt.dat.
TEST_F(Reports, StopDuringAScanEndsItPromptly) {
    writeAptDat("");
    const std::string path = root + "Global Scenery/Global Airports/Earth nav data/apt.dat";
    ASSERT_EQ(truncate(path.c_str(), 1LL << 40), 0);
    ASSERT_EQ(start(), 1);
    frames(2);
    EXPECT_FALSE(host.logged("apt.dat"));  // still scanning
    host.stop();                           // joins the scan
    EXPECT_TRUE(host.logged("KVXT: stopped"));
    EXPECT_EQ(host.offThreadCalls(), 0u);
}

// A FIFO (or any file but a regular one) is not indexed, and its open never waits
// for a writer, so stop returns at once. A watchdog stands in for the writer
// should the scan hang, so that the test ends either way.
TEST_F(Reports, AFifoAsAptDatIsNotReadAndStopReturnsAtOnce) {
    writeAptDat("");
    const std::string fifo = root + "Global Scenery/Global Airports/Earth nav data/apt.dat";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> stopped{false}, rescued{false};
    std::thread watchdog([&] {
        if (jovra::test::eventually([&] { return stopped.load(); })) return;
        rescued = true;
        int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // lets a blocked open go on
        if (fd >= 0) close(fd);
    });
    ASSERT_EQ(start(), 1);
    awaitAptDat();
    host.stop();
    stopped = true;
    watchdog.join();
    EXPECT_FALSE(rescued) << "the scan waited in open until the FIFO had a writer";
    EXPECT_TRUE(host.logged("apt.dat not read from " + fifo));
    EXPECT_TRUE(host.logged("KVXT: stopped"));
}

}  // namespace
