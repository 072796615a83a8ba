// The application's own encoders and decoders against the plug-in hosted in
// simhost, over loopback: what the plug-in sends is what the application reads.
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "PluginFixture.h"
#include "link/AircraftIdentity.h"
#include "link/AirportReport.h"
#include "link/FlightState.h"
#include "link/PosePacket.h"
#include "link/QueryDatagrams.h"
#include "link/StatusMessage.h"
#include "link/WeatherReport.h"

namespace {

class EndToEnd : public PluginFixture {
protected:
    std::unique_ptr<AppPeer> app;

    void SetUp() override {
        PluginFixture::SetUp();
        std::ifstream in(std::string(JOVRA_FIXTURES_DIR) + "/plugin/apt-small.dat", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        writeAptDat(text.str());
        // Parked at 60 N 10.2 E, between XN1 and XN2.
        host.setNumber("sim/flightmodel/position/latitude", 60.0);
        host.setNumber("sim/flightmodel/position/longitude", 10.2);
        host.setNumber("sim/flightmodel/position/true_airspeed", 10.0);
        host.setNumber("sim/flightmodel/position/groundspeed", 5.0);
        host.setNumber("sim/time/total_flight_time_sec", 321.5);
        host.setMetar("XN1", "XN1 171250Z 20010KT 9999 FEW035 15/08 Q1013");
        ASSERT_EQ(start(), 1);
        awaitAptDat();
        ASSERT_TRUE(host.logged("apt.dat indexed"));
        app = peer();
    }

    static Bytes bytes(const auto& array) { return Bytes(array.begin(), array.end()); }

    std::vector<Bytes> run(int n, float dt) {
        std::vector<Bytes> all;
        for (int i = 0; i < n; ++i) {
            host.frame(dt);
            for (Bytes& b : app->receiveAll()) all.push_back(std::move(b));
        }
        return all;
    }
};

TEST_F(EndToEnd, HelloBringsEveryReportTheApplicationCanDecode) {
    app->send(bytes(jovra::helloDatagram()));
    auto all = run(51, 0.1f);

    auto statuses = AppPeer::withMagic(all, "KVXS");
    ASSERT_EQ(statuses.size(), 51u);
    auto status = jovra::StatusMessage::decode(statuses.back());
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status->protocolVersion, 4);
    EXPECT_TRUE(status->viewOK);
    EXPECT_FALSE(status->receiving);
    EXPECT_FALSE(status->peerReportsBadProtocol);
    EXPECT_EQ(status->appliedSeq, 0u);
    ASSERT_TRUE(status->telemetry.has_value());
    const jovra::FlightTelemetry& t = *status->telemetry;
    EXPECT_FLOAT_EQ(t.pitchDeg, 2.5f);
    EXPECT_FLOAT_EQ(t.altFt, 433.0f);
    EXPECT_FLOAT_EQ(t.hdgMagDeg, 164.0f);
    EXPECT_FLOAT_EQ(t.tasKt, 19.4384f);
    EXPECT_FLOAT_EQ(t.gsKt, 9.7192f);
    EXPECT_FLOAT_EQ(t.latDeg, 60.0f);
    EXPECT_FLOAT_EQ(t.lonDeg, 10.2f);
    EXPECT_EQ(t.trackTrueDeg, std::optional<float>(180.0f));

    auto states = AppPeer::withMagic(all, "KVXF");
    ASSERT_EQ(states.size(), 51u);
    auto state = jovra::FlightState::decode(states.back());
    ASSERT_TRUE(state.ok());
    EXPECT_EQ(state->onGround, std::optional<bool>(true));
    EXPECT_NEAR(*state->aglFt, 3.28084, 1e-5);
    EXPECT_EQ(state->gLoad, std::optional<double>(1.0));
    EXPECT_EQ(state->simTimeSec, std::optional<double>(321.5));
    EXPECT_EQ(state->run, std::optional<jovra::SimulatorRun>(jovra::SimulatorRun{false, false}));

    auto reports = AppPeer::withMagic(all, "KVXA");
    ASSERT_EQ(reports.size(), 5u);
    auto airports = jovra::AirportReport::decode(reports.back());
    ASSERT_TRUE(airports.ok());
    EXPECT_TRUE(airports->indexReady);
    EXPECT_TRUE(airports->scanFinished);
    EXPECT_FALSE(airports->detail);
    EXPECT_FLOAT_EQ(static_cast<float>(airports->originLatitude), 60.0f);
    ASSERT_EQ(airports->airports.size(), 4u);  // 6, 9, 141 and 147 nm away
    EXPECT_EQ(airports->airports[0].id, "XN1");
    EXPECT_EQ(airports->airports[1].id, "XN2");
    EXPECT_EQ(airports->airports[2].id, "XN3");
    EXPECT_EQ(airports->airports[3].id, "XN4");
    EXPECT_DOUBLE_EQ(airports->airports[3].longitude, 15.1f);
    EXPECT_TRUE(airports->runways.empty());

    auto weathers = AppPeer::withMagic(all, "KVXW");
    ASSERT_EQ(weathers.size(), 2u);
    auto weather = jovra::WeatherReport::decode(weathers.back());
    ASSERT_TRUE(weather.ok());
    ASSERT_TRUE(weather->conditions.has_value());
    EXPECT_FLOAT_EQ(static_cast<float>(weather->conditions->windSpeedKt), 9.7192f);
    EXPECT_FLOAT_EQ(static_cast<float>(weather->conditions->qnhHpa), 1013.25f);
    EXPECT_FLOAT_EQ(static_cast<float>(weather->conditions->windDirTrueDeg), 200.0f);
    ASSERT_TRUE(weather->metar.has_value());
    EXPECT_EQ(weather->metar->station, "XN1");
    EXPECT_EQ(weather->metar->text, "XN1 171250Z 20010KT 9999 FEW035 15/08 Q1013");

    auto identities = AppPeer::withMagic(all, "KVXI");
    ASSERT_EQ(identities.size(), 1u);
    auto identity = jovra::AircraftIdentity::decode(identities.back());
    ASSERT_TRUE(identity.ok());
    EXPECT_EQ(identity->tailNumber, std::optional<std::string>("N172SP"));
    EXPECT_EQ(identity->icaoType, std::optional<std::string>("C172"));
}

TEST_F(EndToEnd, StatusEchoesThePoseAndAQueryGetsItsDetailReply) {
    jovra::PosePacket::Fields pose;
    pose.tracked = true;
    pose.sequence = 4242;
    pose.sendTime = 98765.4321;
    pose.yaw = 10;
    app->send(bytes(jovra::PosePacket::encode(pose)));
    run(1, 0.01f);
    auto statuses = AppPeer::withMagic(run(1, 0.01f), "KVXS");
    ASSERT_EQ(statuses.size(), 1u);
    auto status = jovra::StatusMessage::decode(statuses[0]);
    ASSERT_TRUE(status.ok());
    EXPECT_TRUE(status->receiving);
    EXPECT_EQ(status->appliedSendTime, 98765.4321);
    EXPECT_EQ(status->appliedSeq, 4242u);
    EXPECT_GT(status->blend, 0.0f);

    app->send(bytes(jovra::airportQueryDatagram("X30RWY")));
    auto replies = AppPeer::withMagic(run(1, 0.01f), "KVXA");
    ASSERT_EQ(replies.size(), 1u);
    auto detail = jovra::AirportReport::decode(replies[0]);
    ASSERT_TRUE(detail.ok());
    EXPECT_TRUE(detail->detail);
    ASSERT_EQ(detail->airports.size(), 1u);
    EXPECT_EQ(detail->airports[0].id, "X30RWY");
    EXPECT_DOUBLE_EQ(detail->originLatitude, 30.0);
    ASSERT_EQ(detail->runways.size(), 24u);
    EXPECT_EQ(detail->runways[0].endA, "01");
    EXPECT_EQ(detail->runways[0].endB, "19");
    EXPECT_DOUBLE_EQ(detail->runways[0].widthM, 40.0);
    EXPECT_DOUBLE_EQ(detail->runways[23].widthM, 63.0);
    EXPECT_EQ(detail->fieldElevationFt, std::optional<int>(10));

    app->send(bytes(jovra::airportQueryDatagram("KSEA")));
    replies = AppPeer::withMagic(run(1, 0.01f), "KVXA");
    ASSERT_EQ(replies.size(), 1u);
    auto seattle = jovra::AirportReport::decode(replies[0]);
    ASSERT_TRUE(seattle.ok());
    ASSERT_EQ(seattle->runways.size(), 2u);
    EXPECT_EQ(seattle->runways[0].endA, "16L");
    EXPECT_DOUBLE_EQ(seattle->runways[0].widthM, 45.7);
    EXPECT_EQ(seattle->fieldElevationFt, std::optional<int>(433));
}

}  // namespace
