// The plug-in's own writers and readers of the link datagrams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Wire.h"

namespace {

TEST(Wire, StatusCarriesTelemetryAndTrackOnlyWithTheirFlags) {
    wire::Status s;
    s.flags = 3;
    s.blend = 0.5f;
    s.viewType = 1026;
    for (int i = 0; i < 10; ++i) s.telemetry[i] = static_cast<float>(i + 1);
    s.trackDeg = 271.25f;
    s.echoSeq = 7;
    std::uint8_t out[wire::kStatusSize];
    wire::writeStatus(s, out);
    EXPECT_EQ(std::memcmp(out, "KVXS\x04\x00\x03\x00", 8), 0);
    EXPECT_EQ(wire::getF32(out + 8), 0.5f);
    EXPECT_EQ(wire::getU32(out + 12), 1026u);
    for (int off = 20; off < 60; ++off) EXPECT_EQ(out[off], 0) << off;  // data flag 0
    EXPECT_EQ(wire::getU32(out + 76), 0u);
    EXPECT_EQ(wire::getU32(out + 68), 7u);

    s.dataFlags = 3;
    wire::writeStatus(s, out);
    EXPECT_EQ(wire::getF32(out + 20), 1.0f);
    EXPECT_EQ(wire::getF32(out + 56), 10.0f);
    EXPECT_EQ(wire::getF32(out + 76), 271.25f);
}

TEST(Wire, TextFieldsAreCutAndAlwaysTerminated) {
    wire::Identity id;
    const std::string tail(45, 'T');
    id.tailNumber = tail.c_str();
    std::uint8_t out[wire::kIdentitySize];
    wire::writeIdentity(id, out);
    EXPECT_EQ(wire::getU16(out + 6), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 8)), std::string(39, 'T'));
    EXPECT_EQ(out[47], 0);
    for (int off = 48; off < 88; ++off) EXPECT_EQ(out[off], 0);

    wire::Weather w;
    const std::string metar(200, 'M');
    w.metarStation = "EGLL";
    w.metarText = metar.c_str();
    std::uint8_t wx[wire::kWeatherSize];
    wire::writeWeather(w, wx);
    EXPECT_EQ(wire::getU16(wx + 6), 2);
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(wx + 36)), 149u);
    EXPECT_EQ(wx[185], 0);
    w.metarText = "";  // an empty METAR is no METAR
    wire::writeWeather(w, wx);
    EXPECT_EQ(wire::getU16(wx + 6), 0);
    EXPECT_EQ(wx[28], 0);
}

TEST(Wire, AirportsWriterKeepsItsOrderAndBounds) {
    wire::AirportsWriter w(7, 1.0f, 2.0f);
    ASSERT_TRUE(w.addAirport("KORD", 1.0f, 2.0f));
    for (int k = 0; k < 24; ++k) ASSERT_TRUE(w.addRunway(0, 457, "01L", "19R", 0, 0, 0, 0));
    EXPECT_FALSE(w.addAirport("LATE", 0, 0));  // airports come before runways
    w.finishWithElevation(-32768);
    EXPECT_EQ(w.size(), 710u);
    EXPECT_EQ(wire::getU16(w.data() + 16), 1);
    EXPECT_EQ(wire::getU16(w.data() + 18), 24);
    EXPECT_EQ(wire::getU16(w.data() + 708), 0x8000);
    EXPECT_FALSE(w.addRunway(0, 1, "A", "B", 0, 0, 0, 0));  // closed by the elevation

    // A full report never overruns its buffer.
    wire::AirportsWriter full(3, 0, 0);
    int airports = 0;
    while (full.addAirport("X", 0, 0)) ++airports;
    int runways = 0;
    while (full.addRunway(0, 1, "A", "B", 0, 0, 0, 0)) ++runways;
    EXPECT_GE(airports, 44);
    EXPECT_LE(full.size(), wire::kMaxAirportsSize);
    EXPECT_EQ(full.size(), 20u + 16u * airports + 28u * runways);
}

TEST(Wire, QueryIsFourteenBytesWithATerminatedIdent) {
    std::uint8_t q[14] = {'K', 'V', 'X', 'Q', 1, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    wire::Query out;
    ASSERT_TRUE(wire::readQuery(q, 14, out));
    EXPECT_EQ(out.version, 1);
    EXPECT_STREQ(out.ident, "ABCDEFG");
    EXPECT_FALSE(wire::readQuery(q, 13, out));
    EXPECT_FALSE(wire::readQuery(q, 15, out));
    q[3] = 'T';
    EXPECT_FALSE(wire::readQuery(q, 14, out));
}

}  // namespace
