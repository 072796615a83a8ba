// The airport index read from the hand-written tests/fixtures/plugin/apt-small.dat.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

#include "AptIndex.h"

namespace {

const std::string kFixture = std::string(JOVRA_FIXTURES_DIR) + "/plugin/apt-small.dat";

class AptIndexFile : public ::testing::Test {
protected:
    apt::Index index;
    void SetUp() override { ASSERT_TRUE(index.read(kFixture.c_str())); }

    const apt::Airport& airport(const char* ident) {
        std::int64_t i = index.find(ident);
        EXPECT_GE(i, 0) << ident;
        return index.airports[static_cast<std::size_t>(std::max<std::int64_t>(i, 0))];
    }
    std::vector<const apt::Runway*> runwaysOf(const char* ident) {
        std::vector<const apt::Runway*> out;
        std::int64_t i = index.find(ident);
        for (const apt::Runway& r : index.runways) {
            if (r.airport == i) out.push_back(&r);
        }
        return out;
    }
};

TEST_F(AptIndexFile, PlacesAirportsAndDropsTheUnplaceable) {
    const char* idents[] = {"KSEA", "XMEAN", "XDEEP", "XHIGH", "ABCDEFG", "X30RWY", "XN1",
                            "XN2",  "XN3",   "XN4",   "XEAST", "XWEST",   "TIEB",   "TIEA"};
    ASSERT_EQ(index.airports.size(), std::size(idents));
    for (std::size_t i = 0; i < std::size(idents); ++i) EXPECT_STREQ(index.airports[i].ident, idents[i]);
    EXPECT_EQ(index.find("XNOPOS"), -1);

    // The datum wins over the runways; without one, the mean of the runway ends.
    EXPECT_FLOAT_EQ(airport("KSEA").lat, 47.5f);
    EXPECT_FLOAT_EQ(airport("KSEA").lon, -122.3f);
    EXPECT_EQ(airport("KSEA").elevation, 433);
    EXPECT_FLOAT_EQ(airport("XMEAN").lat, 10.0f);
    EXPECT_FLOAT_EQ(airport("XMEAN").lon, 20.1f);
    // An over-long datum row is ignored.
    EXPECT_FLOAT_EQ(airport("XHIGH").lon, -21.0f);
    EXPECT_EQ(airport("XDEEP").elevation, -2000);
    EXPECT_EQ(airport("XHIGH").elevation, 31000);
}

TEST_F(AptIndexFile, KeepsOnlyGoodRunwaysOfLandAirports) {
    // Two good rows at XMEAN; the over-long, short, off-globe and NaN rows are gone.
    auto mean = runwaysOf("XMEAN");
    ASSERT_EQ(mean.size(), 2u);
    EXPECT_STREQ(mean[0]->endA, "09");
    EXPECT_STREQ(mean[0]->endB, "27");
    EXPECT_FLOAT_EQ(mean[0]->width, 30.0f);
    EXPECT_FLOAT_EQ(mean[1]->bLat, 9.9f);
    // The runway of the dropped airport's successor moved down with it.
    auto deep = runwaysOf("XDEEP");
    ASSERT_EQ(deep.size(), 1u);
    EXPECT_EQ(deep[0]->airport, 2);
    EXPECT_FLOAT_EQ(deep[0]->width, 45.27f);
    // Rows after a heliport or seaplane base attach to nothing.
    EXPECT_TRUE(runwaysOf("XHIGH").empty());
    EXPECT_EQ(runwaysOf("X30RWY").size(), 30u);
    EXPECT_EQ(index.runways.size(), 2u + 2u + 1u + 30u);
    // Runways stay grouped by airport in file order.
    for (std::size_t i = 1; i < index.runways.size(); ++i) {
        EXPECT_LE(index.runways[i - 1].airport, index.runways[i].airport);
    }
}

TEST_F(AptIndexFile, NearestCountsLongitudeByLatitudeAndWrapsTheAntimeridian) {
    // At 60 N a degree of longitude is 30 nm: XN3 lies 147 nm away, XN4 151 nm.
    auto near = index.nearest(60.0, 10.0, 44, 150);
    ASSERT_EQ(near.size(), 3u);
    EXPECT_STREQ(index.airports[near[0].airport].ident, "XN1");
    EXPECT_STREQ(index.airports[near[1].airport].ident, "XN2");
    EXPECT_STREQ(index.airports[near[2].airport].ident, "XN3");
    EXPECT_NEAR(near[1].distance, 15.0, 0.01);
    EXPECT_NEAR(near[2].distance, 147.0, 0.01);
    EXPECT_EQ(index.nearest(60.0, 10.0, 2, 150).size(), 2u);

    auto edge = index.nearest(-16.0, 179.95, 44, 150);
    ASSERT_EQ(edge.size(), 2u);
    EXPECT_STREQ(index.airports[edge[0].airport].ident, "XEAST");
    EXPECT_STREQ(index.airports[edge[1].airport].ident, "XWEST");
    EXPECT_NEAR(edge[1].distance, 0.15 * 60 * std::cos(16.0 * M_PI / 180), 0.01);

    // Equal distances come in index order.
    auto tie = index.nearest(40.0, 0.0, 44, 150);
    ASSERT_EQ(tie.size(), 2u);
    EXPECT_EQ(tie[0].distance, tie[1].distance);
    EXPECT_LT(tie[0].airport, tie[1].airport);
}

TEST(AptRunwayRow, ParsesTheFieldsItNeeds) {
    apt::Runway r;
    ASSERT_TRUE(
        apt::parseRunwayRow("100 45.27 1 0 0.25 1 2 1 16LX 47.1 -122.1 0 0 3 10 1 2 34R 47.2 -122.2 0 0 3 10 1 2", r));
    EXPECT_EQ(r.airport, -1);
    EXPECT_STREQ(r.endA, "16L");
    EXPECT_STREQ(r.endB, "34R");
    EXPECT_FLOAT_EQ(r.width, 45.27f);
    EXPECT_FLOAT_EQ(r.aLon, -122.1f);
    EXPECT_FLOAT_EQ(r.bLat, 47.2f);
    EXPECT_FALSE(apt::parseRunwayRow("101 45 1 0 0.25 1 2 1 16 47.1 -122.1 0 0 3 10 1 2 34 47.2 -122.2", r));
    EXPECT_FALSE(apt::parseRunwayRow("100 45 1 0 0.25 1 2 1 16 47.1 -122.1 0 0 3 10 1 2 34 47.2", r));
    EXPECT_FALSE(apt::parseRunwayRow("100 45 1 0 0.25 1 2 1 16 47.1 inf 0 0 3 10 1 2 34 47.2 -122.2", r));
    EXPECT_FALSE(apt::parseRunwayRow("100 45 1 0 0.25 1 2 1 16 47.1 -122.1 0 0 3 10 1 2 34 47.2 -180.5", r));
}

TEST(AptIndexRead, MissingFileFailsAndCancelStopsEarly) {
    apt::Index index;
    EXPECT_FALSE(index.read("/nonexistent/apt.dat"));
    std::atomic<bool> cancel{true};
    EXPECT_TRUE(index.read(kFixture.c_str(), &cancel));
    EXPECT_TRUE(index.airports.empty());
}

// A line that does not fit the reader's block must not confuse what follows.
TEST(AptIndexRead, LineLongerThanTheReadBlock) {
    const std::string path = ::testing::TempDir() + "apt-long-line.dat";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("I\n1 10 0 0 XA A\n1302 datum_lat 5\n1302 datum_lon 6\n1302 note ", f);
        std::string filler(3 * 1048576 + 17, 'y');
        std::fputs(filler.c_str(), f);
        std::fputs("\n1 11 0 0 XB B\n1302 datum_lat 7\n1302 datum_lon 8", f);  // no final line break
        std::fclose(f);
    }
    apt::Index index;
    ASSERT_TRUE(index.read(path.c_str()));
    ASSERT_EQ(index.airports.size(), 2u);
    EXPECT_FLOAT_EQ(index.airports[1].lat, 7.0f);
    EXPECT_FLOAT_EQ(index.airports[1].lon, 8.0f);
    std::remove(path.c_str());
}

}  // namespace
