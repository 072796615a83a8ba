// The application's encoders and decoders against the golden datagrams that the
// plug-in's tests check its writers with.
#include "GoldenDatagram.h"

#include "link/AircraftIdentity.h"
#include "link/AirportReport.h"
#include "link/FlightState.h"
#include "link/PosePacket.h"
#include "link/QueryDatagrams.h"
#include "link/StatusMessage.h"
#include "link/WeatherReport.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace jovra;

namespace {

template <std::size_t N>
std::vector<std::uint8_t> bytesOf(const std::array<std::uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

FlightTelemetry goldenTelemetry() {
    FlightTelemetry t;
    t.pitchDeg = 2.5f;
    t.bankDeg = -10.25f;
    t.iasKt = 120.5f;
    t.altFt = 3500.0f;
    t.vsFpm = -700.0f;
    t.hdgMagDeg = 274.5f;
    t.tasKt = 128.75f;
    t.gsKt = 131.0f;
    t.latDeg = 51.4775f;
    t.lonDeg = -0.4614f;
    return t;
}

}  // namespace

TEST(GoldenDatagrams, EncodersWriteThePoseAndQueryBytes) {
    PosePacket::Fields tracked{true, 1, 1234.5678901, 0.0125f, -0.03f, 0.1f, 12.5f, -7.25f, 3.0f};
    EXPECT_EQ(bytesOf(PosePacket::encode(tracked)), goldenDatagram("pose-seq1-tracked.hex"));
    PosePacket::Fields wrapped{false, 0xFFFFFFFFu, 0.5, 0, 0, 0, -180.0f, 0, 0};
    EXPECT_EQ(bytesOf(PosePacket::encode(wrapped)), goldenDatagram("pose-seqmax-untracked.hex"));

    EXPECT_EQ(bytesOf(helloDatagram()), goldenDatagram("hello.hex"));
    EXPECT_EQ(bytesOf(airportQueryDatagram("EGLL")), goldenDatagram("query-egll.hex"));
    EXPECT_EQ(bytesOf(airportQueryDatagram("\u00C5\u00C5\u00C5\u00C5")), goldenDatagram("query-cut.hex"));
}

TEST(GoldenDatagrams, StatusOfEachVersionTier) {
    StatusMessage v4;
    v4.protocolVersion = 4;
    v4.receiving = true;
    v4.viewOK = true;
    v4.blend = 0.75f;
    v4.telemetry = goldenTelemetry();
    v4.telemetry->trackTrueDeg = 271.25f;
    v4.appliedSendTime = 1234.5678901;
    v4.appliedSeq = 4242;
    v4.drainedLastFrame = 3;
    EXPECT_EQ(StatusMessage::decode(goldenDatagram("status-v4.hex")).value(), v4);

    StatusMessage v3 = v4;
    v3.protocolVersion = 3;
    v3.telemetry->trackTrueDeg.reset();
    EXPECT_EQ(StatusMessage::decode(goldenDatagram("status-v3.hex")).value(), v3);

    StatusMessage v2 = v3;
    v2.protocolVersion = 2;
    v2.appliedSendTime = 0;
    v2.appliedSeq = 0;
    v2.drainedLastFrame = 0;
    EXPECT_EQ(StatusMessage::decode(goldenDatagram("status-v2.hex")).value(), v2);

    StatusMessage v1 = v2;
    v1.protocolVersion = 1;
    v1.telemetry.reset();
    EXPECT_EQ(StatusMessage::decode(goldenDatagram("status-v1.hex")).value(), v1);

    StatusMessage v0;
    v0.receiving = v0.viewOK = v0.peerReportsBadProtocol = true;
    v0.blend = 0.5f;
    EXPECT_EQ(StatusMessage::decode(goldenDatagram("status-v0-minimal.hex")).value(), v0);

    StatusMessage idle;
    idle.protocolVersion = 4;
    idle.viewOK = true;
    EXPECT_EQ(StatusMessage::decode(goldenDatagram("status-v4-idle.hex")).value(), idle);
}

TEST(GoldenDatagrams, FlightStates) {
    FlightState airborne{false, 1520.5, 1.125, 3600.25, SimulatorRun{false, false}};
    EXPECT_EQ(FlightState::decode(goldenDatagram("flight-state-airborne.hex")).value(), airborne);
    FlightState paused{true, 0.0, 1.0, 12.5, SimulatorRun{true, true}};
    EXPECT_EQ(FlightState::decode(goldenDatagram("flight-state-paused-replay.hex")).value(), paused);
    FlightState minimal{false, std::nullopt, std::nullopt, std::nullopt, SimulatorRun{false, false}};
    EXPECT_EQ(FlightState::decode(goldenDatagram("flight-state-minimal.hex")).value(), minimal);
}

TEST(GoldenDatagrams, AirportsReport) {
    AirportReport expected;
    expected.originLatitude = 51.47f;
    expected.originLongitude = -0.45f;
    expected.indexReady = true;
    expected.scanFinished = true;
    expected.airports = {{"EGLL", 51.4775f, -0.4614f}, {"EGLC", 51.5053f, 0.0553f}};
    expected.runways = {
        {0, "09L", "27R", 50.0, 51.4775f, -0.4850f, 51.4777f, -0.4333f},
        {0, "09R", "27L", 45.0, 51.4647f, -0.4823f, 51.4650f, -0.4344f},
        {1, "09", "27", 30.0, 51.5048f, 0.0451f, 51.5056f, 0.0705f},
    };
    EXPECT_EQ(AirportReport::decode(goldenDatagram("airports-report.hex")).value(), expected);

    AirportReport scanning;
    scanning.originLatitude = 40.0;
    scanning.originLongitude = -74.0;
    EXPECT_EQ(AirportReport::decode(goldenDatagram("airports-scanning.hex")).value(), scanning);
}

TEST(GoldenDatagrams, AirportDetailReplyWith24Runways) {
    const auto bytes = goldenDatagram("airport-detail-24.hex");
    ASSERT_EQ(bytes.size(), 710u);
    AirportReport expected;
    expected.originLatitude = 41.9786f;
    expected.originLongitude = -87.9048f;
    expected.indexReady = expected.scanFinished = expected.detail = true;
    expected.airports = {{"KORD", 41.9786f, -87.9048f}};
    for (int k = 0; k < 24; ++k) {
        const int heading = k % 18 + 1;
        char a[8], b[8];
        std::snprintf(a, sizeof a, "%02d%c", heading, k < 12 ? 'L' : 'R');
        std::snprintf(b, sizeof b, "%02d%c", (heading + 17) % 36 + 1, k < 12 ? 'R' : 'L');
        expected.runways.push_back({0, a, b, (457 + k) / 10.0, float(41.97 + 0.001 * k), float(-87.92 + 0.001 * k),
                                    float(41.99 - 0.001 * k), float(-87.88 - 0.001 * k)});
    }
    expected.fieldElevationFt = 672;
    EXPECT_EQ(AirportReport::decode(bytes).value(), expected);
}

TEST(GoldenDatagrams, WeatherAndIdentity) {
    WeatherReport full;
    full.conditions = WeatherConditions{270.0, 15.5, 1013.25, 6.2137f, 14.5};
    full.metar = MetarReport{"EGLL", "EGLL 171250Z 27015KT 9999 FEW035 15/08 Q1013 NOSIG"};
    EXPECT_EQ(WeatherReport::decode(goldenDatagram("weather.hex")).value(), full);
    WeatherReport conditionsOnly;
    conditionsOnly.conditions = WeatherConditions{90.0, 3.0, 998.5, 10.0, -2.0};
    EXPECT_EQ(WeatherReport::decode(goldenDatagram("weather-conditions-only.hex")).value(), conditionsOnly);

    EXPECT_EQ(AircraftIdentity::decode(goldenDatagram("identity.hex")).value(), (AircraftIdentity{"G-EUPT", "A319"}));
    EXPECT_EQ(AircraftIdentity::decode(goldenDatagram("identity-type-only.hex")).value(),
              (AircraftIdentity{std::nullopt, "C172"}));
}
