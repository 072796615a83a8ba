// The plug-in's writers and readers against the shared golden datagrams in
// tests/fixtures/link (written independently of both sides' code).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Wire.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes golden(const std::string& name) {
    std::ifstream in(std::string(JOVRA_FIXTURES_DIR) + "/link/" + name);
    EXPECT_TRUE(in.good()) << name;
    Bytes out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream hex(line);
        for (std::string byte; hex >> byte;) out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    }
    return out;
}

template <std::size_t N>
Bytes bytes(const std::uint8_t (&b)[N]) {
    return Bytes(b, b + N);
}

wire::Status fullStatus() {
    wire::Status s;
    s.flags = 3;
    s.blend = 0.75f;
    s.viewType = 1026;
    s.dataFlags = 3;
    const float t[10] = {2.5f, -10.25f, 120.5f, 3500.0f, -700.0f, 274.5f, 128.75f, 131.0f, 51.4775f, -0.4614f};
    std::memcpy(s.telemetry, t, sizeof t);
    wire::putF64(s.echoSendTime, 1234.5678901);
    s.echoSeq = 4242;
    s.drained = 3;
    s.trackDeg = 271.25f;
    return s;
}

TEST(Golden, StatusAndFlightState) {
    std::uint8_t out[wire::kStatusSize];
    wire::writeStatus(fullStatus(), out);
    EXPECT_EQ(bytes(out), golden("status-v4.hex"));
    wire::Status idle;
    idle.flags = 2;
    idle.viewType = 1000;
    wire::writeStatus(idle, out);
    EXPECT_EQ(bytes(out), golden("status-v4-idle.hex"));

    struct Case {
        const char* file;
        wire::FlightStateFields fields;
    };
    for (const Case& c : {Case{"flight-state-airborne.hex", {0x3D, 1520.5f, 1.125f, 3600.25f}},
                          Case{"flight-state-paused-replay.hex", {0xFF, 0.0f, 1.0f, 12.5f}},
                          Case{"flight-state-minimal.hex", {0x21, 0, 0, 0}}}) {
        std::uint8_t fs[wire::kFlightStateSize];
        wire::writeFlightState(c.fields, fs);
        EXPECT_EQ(bytes(fs), golden(c.file)) << c.file;
    }
}

TEST(Golden, Airports) {
    wire::AirportsWriter report(3, 51.47f, -0.45f);
    report.addAirport("EGLL", 51.4775f, -0.4614f);
    report.addAirport("EGLC", 51.5053f, 0.0553f);
    report.addRunway(0, 500, "09L", "27R", 51.4775f, -0.4850f, 51.4777f, -0.4333f);
    report.addRunway(0, 450, "09R", "27L", 51.4647f, -0.4823f, 51.4650f, -0.4344f);
    report.addRunway(1, 300, "09", "27", 51.5048f, 0.0451f, 51.5056f, 0.0705f);
    EXPECT_EQ(Bytes(report.data(), report.data() + report.size()), golden("airports-report.hex"));

    wire::AirportsWriter scanning(0, 40.0f, -74.0f);
    EXPECT_EQ(Bytes(scanning.data(), scanning.data() + scanning.size()), golden("airports-scanning.hex"));

    wire::AirportsWriter detail(7, 41.9786f, -87.9048f);
    detail.addAirport("KORD", 41.9786f, -87.9048f);
    for (int k = 0; k < 24; ++k) {
        const int heading = k % 18 + 1;
        const bool left = k < 12;
        char a[4], b[4];
        std::snprintf(a, sizeof a, "%02d%c", heading, left ? 'L' : 'R');
        std::snprintf(b, sizeof b, "%02d%c", (heading + 17) % 36 + 1, left ? 'R' : 'L');
        detail.addRunway(0, static_cast<std::int16_t>(457 + k), a, b, static_cast<float>(41.97 + 0.001 * k),
                         static_cast<float>(-87.92 + 0.001 * k), static_cast<float>(41.99 - 0.001 * k),
                         static_cast<float>(-87.88 - 0.001 * k));
    }
    detail.finishWithElevation(672);
    EXPECT_EQ(Bytes(detail.data(), detail.data() + detail.size()), golden("airport-detail-24.hex"));
}

TEST(Golden, WeatherAndIdentity) {
    wire::Weather w;
    w.haveConditions = true;
    w.windDirDeg = 270.0f;
    w.windSpeedKt = 15.5f;
    w.qnhHpa = 1013.25f;
    w.visibilitySm = 6.2137f;
    w.oatC = 14.5f;
    w.metarStation = "EGLL";
    w.metarText = "EGLL 171250Z 27015KT 9999 FEW035 15/08 Q1013 NOSIG";
    std::uint8_t out[wire::kWeatherSize];
    wire::writeWeather(w, out);
    EXPECT_EQ(bytes(out), golden("weather.hex"));
    wire::Weather plain;
    plain.haveConditions = true;
    plain.windDirDeg = 90.0f;
    plain.windSpeedKt = 3.0f;
    plain.qnhHpa = 998.5f;
    plain.visibilitySm = 10.0f;
    plain.oatC = -2.0f;
    wire::writeWeather(plain, out);
    EXPECT_EQ(bytes(out), golden("weather-conditions-only.hex"));

    std::uint8_t id[wire::kIdentitySize];
    wire::writeIdentity({"G-EUPT", "A319"}, id);
    EXPECT_EQ(bytes(id), golden("identity.hex"));
    wire::writeIdentity({nullptr, "C172"}, id);
    EXPECT_EQ(bytes(id), golden("identity-type-only.hex"));
}

TEST(Golden, PosesAndQueriesFromTheApplication) {
    Bytes p = golden("pose-seq1-tracked.hex");
    ASSERT_EQ(wire::checkPose(p.data(), p.size()), wire::PoseCheck::ok);
    wire::Pose pose = wire::readPose(p.data());
    EXPECT_TRUE(pose.tracked);
    EXPECT_EQ(pose.seq, 1u);
    EXPECT_EQ(pose.sendTime, 1234.5678901);
    EXPECT_EQ(pose.x, 0.0125f);
    EXPECT_EQ(pose.y, -0.03f);
    EXPECT_EQ(pose.z, 0.1f);
    EXPECT_EQ(pose.yaw, 12.5f);
    EXPECT_EQ(pose.pitch, -7.25f);
    EXPECT_EQ(pose.roll, 3.0f);
    p = golden("pose-seqmax-untracked.hex");
    ASSERT_EQ(wire::checkPose(p.data(), p.size()), wire::PoseCheck::ok);
    pose = wire::readPose(p.data());
    EXPECT_FALSE(pose.tracked);
    EXPECT_EQ(pose.seq, 0xFFFFFFFFu);
    EXPECT_EQ(pose.yaw, -180.0f);

    wire::Query q;
    Bytes b = golden("hello.hex");
    ASSERT_TRUE(wire::readQuery(b.data(), b.size(), q));
    EXPECT_EQ(q.version, 0);
    EXPECT_STREQ(q.ident, "");
    b = golden("query-egll.hex");
    ASSERT_TRUE(wire::readQuery(b.data(), b.size(), q));
    EXPECT_EQ(q.version, 1);
    EXPECT_STREQ(q.ident, "EGLL");
    b = golden("query-cut.hex");
    ASSERT_TRUE(wire::readQuery(b.data(), b.size(), q));
    EXPECT_EQ(std::strlen(q.ident), 7u);
}

}  // namespace
