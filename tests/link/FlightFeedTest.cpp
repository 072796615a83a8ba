#include "link/FlightFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "FlightFeedDatagrams.h"

namespace jovra {
namespace {

namespace td = testdata;

struct FlightFeedTest : ::testing::Test {
    std::vector<FlightSample> samples;
    std::shared_ptr<FlightFeed> feed = FlightFeed::make([this](const FlightSample& s) { samples.push_back(s); });

    void handle(const td::Bytes& bytes, double at) { feed->handle(bytes, at); }
    FlightFeed::Snapshot snap() const { return feed->snapshot(); }
};

TEST_F(FlightFeedTest, CountsWhatItCannotUse) {
    struct Case {
        const char* what;
        td::Bytes bytes;
        int rejected, unknown;
    };
    td::Bytes badVersion = td::flightState(true, 1);
    badVersion[4] = 2;
    td::Bytes truncatedIdentity = td::identity("HB-ABC", "C172");
    truncatedIdentity.resize(40);
    const Case cases[] = {
        {"3 bytes", {'K', 'V', 'X'}, 1, 0},
        {"empty", {}, 1, 0},
        {"unknown magic", {'A', 'B', 'C', 'D'}, 0, 1},
        {"pose magic is not ours to read", td::header("KVXT", 48, 4, 1), 0, 1},
        {"status magic, 4 bytes", {'K', 'V', 'X', 'S'}, 1, 0},
        {"flight state of version 2", badVersion, 1, 0},
        {"truncated identity", truncatedIdentity, 1, 0},
        {"weather of 8 bytes", td::header("KVXW", 8, 1, 1), 1, 0},
        {"airports of 19 bytes", td::header("KVXA", 19, 1, 0), 1, 0},
    };
    for (const auto& c : cases) {
        auto f = FlightFeed::make();
        f->handle(c.bytes, 1.0);
        const auto s = f->snapshot();
        EXPECT_EQ(s.rejected, c.rejected) << c.what;
        EXPECT_EQ(s.unknown, c.unknown) << c.what;
        // Nothing else moves: a rejected datagram leaves the picture as it was.
        auto expected = FlightFeed::Snapshot{};
        expected.rejected = c.rejected;
        expected.unknown = c.unknown;
        EXPECT_EQ(s, expected) << c.what;
    }
}

TEST_F(FlightFeedTest, StoresIdentityAndWeather) {
    handle(td::identity("HB-ABC", "C172"), 1.0);
    handle(td::weather(270, 12, "LSZH 121250Z 27012KT"), 1.0);
    const auto s = snap();
    ASSERT_TRUE(s.identity);
    EXPECT_EQ(s.identity->tailNumber, "HB-ABC");
    EXPECT_EQ(s.identity->icaoType, "C172");
    ASSERT_TRUE(s.weather && s.weather->conditions && s.weather->metar);
    EXPECT_EQ(s.weather->conditions->windSpeedKt, 12.0);
    EXPECT_EQ(s.weather->metar->text, "LSZH 121250Z 27012KT");
    EXPECT_EQ(s.rejected + s.unknown, 0);
}

TEST_F(FlightFeedTest, TelemetryOutsideTheGlobeIsRejectedButTheStatusCounts) {
    handle(td::status({.lat = 47.0f, .lon = 8.0f}), 5.0);
    const auto before = snap();
    for (auto fix : {td::Fix{.lat = 91.0f}, td::Fix{.lat = -90.5f}, td::Fix{.lon = 180.5f}, td::Fix{.lon = -181.0f}}) {
        handle(td::status(fix), 10.0);
    }
    const auto s = snap();
    EXPECT_EQ(s.statusAt, 10.0);
    EXPECT_EQ(s.telemetry, before.telemetry);
    EXPECT_EQ(s.telemetryAt, 5.0);
    EXPECT_EQ(s.rejected, 4);
    EXPECT_EQ(s.position, before.position);
    EXPECT_EQ(s.route, before.route);
    // The poles and the antimeridian themselves are on the globe.
    handle(td::status({.lat = 90.0f, .lon = -180.0f}), 11.0);
    EXPECT_EQ(snap().rejected, 4);
    EXPECT_EQ(snap().telemetryAt, 11.0);
}

TEST_F(FlightFeedTest, StatusWithoutTelemetryKeepsTheOldTelemetry) {
    handle(td::status({}), 1.0);
    handle(td::bareStatus(), 2.0);
    const auto s = snap();
    EXPECT_EQ(s.statusAt, 2.0);
    EXPECT_EQ(s.telemetryAt, 1.0);
    EXPECT_TRUE(s.telemetry);
}

TEST_F(FlightFeedTest, MapFixMovesAtMostThreeTimesASecond) {
    handle(td::status({.lat = 47.0f, .lon = 8.0f, .gsKt = 120, .track = 90.0f}), 10.0);
    auto s = snap();
    ASSERT_TRUE(s.position);
    EXPECT_EQ(s.position->latitude, double(47.0f));
    EXPECT_EQ(s.position->trackTrueDeg, 90.0);
    ASSERT_EQ(s.route.points().size(), 1u);

    // 0.2 s later, 0.01 degree further: telemetry follows, the map does not.
    handle(td::status({.lat = 47.01f, .lon = 8.0f, .gsKt = 120, .track = 0.0f}), 10.2);
    s = snap();
    EXPECT_EQ(s.telemetry->latDeg, 47.01f);
    EXPECT_EQ(s.telemetryAt, 10.2);
    EXPECT_EQ(s.position->latitude, double(47.0f));
    EXPECT_EQ(s.position->trackTrueDeg, 90.0);
    EXPECT_EQ(s.route.points().size(), 1u);

    // 0.34 s after the last fix both move, the heading with them.
    handle(td::status({.lat = 47.02f, .lon = 8.0f, .gsKt = 120, .track = 0.0f}), 10.34);
    s = snap();
    EXPECT_EQ(s.position->latitude, double(47.02f));
    EXPECT_EQ(s.position->trackTrueDeg, 0.0);
    ASSERT_EQ(s.route.points().size(), 2u);
    EXPECT_EQ(s.route.points().back().lat, double(47.02f));
}

TEST_F(FlightFeedTest, StandingStillKeepsTheLastGroundTrack) {
    handle(td::status({.gsKt = 80, .track = 270.0f}), 1.0);
    handle(td::status({.gsKt = 0.5f, .track = 10.0f}), 2.0);
    EXPECT_EQ(snap().position->trackTrueDeg, 270.0);
    handle(td::status({.gsKt = 80, .track = std::nullopt}), 3.0);
    EXPECT_EQ(snap().position->trackTrueDeg, 270.0);
    EXPECT_EQ(feed->heldMapHeading(), 270.0);
}

TEST_F(FlightFeedTest, SamplesStartWithTelemetryAndFollowEveryFlightState) {
    handle(td::flightState(true, 100), 1.0);
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(snap().flightState->simTimeSec, 100.0);
    EXPECT_EQ(snap().flightStateAt, 1.0);

    handle(td::status({.altFt = 1200}), 2.0);
    handle(td::flightState(true, 101), 2.1);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].telemetry.altFt, 1200.0f);
    EXPECT_EQ(samples[0].state.simTimeSec, 101.0);
    EXPECT_EQ(samples[0].nearestAirportIdent, std::nullopt);
    EXPECT_EQ(samples[0].identity, std::nullopt);

    // However old the telemetry, each flight state makes one sample with the latest of everything.
    handle(td::airports({{"LSZH", 47.46f, 8.55f}, {"LSZB", 46.9f, 7.5f}}, {}), 3.0);
    handle(td::identity("HB-ABC", "C172"), 3.0);
    handle(td::flightState(false, 160), 60.0);
    handle(td::airports({}, {}), 61.0);
    handle(td::flightState(false, 161), 61.0);
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[1].nearestAirportIdent, "LSZH");
    EXPECT_EQ(samples[1].state.onGround, false);
    ASSERT_TRUE(samples[1].identity);
    EXPECT_EQ(samples[1].identity->icaoType, "C172");
    EXPECT_EQ(samples[2].nearestAirportIdent, std::nullopt);  // the latest report lists none
    EXPECT_EQ(samples[2].telemetry, samples[0].telemetry);
}

TEST_F(FlightFeedTest, AirportReportsAreCheckedWhole) {
    const td::Airport zurich{"LSZH", 47.46f, 8.55f};
    const td::Runway good{0, 47.45f, 8.54f, 47.47f, 8.56f};
    handle(td::airports({zurich}, {good}), 1.0);
    ASSERT_TRUE(snap().airports);
    const auto accepted = *snap().airports;

    handle(td::airports({{"XXXX", 10, 10}}, {good, {0, 47.45f, 8.54f, 47.47f, 180.5f}}), 2.0);
    handle(td::airports({{"YYYY", 91, 10}}, {}), 2.0);
    handle(td::airports({{"ZZZZ", 10, std::numeric_limits<float>::quiet_NaN()}}, {}), 2.0);
    EXPECT_EQ(snap().rejected, 3);
    EXPECT_EQ(snap().airports, accepted);

    // The origin is the plug-in's business.
    handle(td::airports({zurich}, {}, false, 95.0f, 200.0f), 3.0);
    EXPECT_EQ(snap().rejected, 3);
    EXPECT_EQ(snap().airports->originLatitude, 95.0);
}

TEST_F(FlightFeedTest, DetailRepliesFillTheCacheNotTheNearbyList) {
    handle(td::airports({{"LSZH", 47.46f, 8.55f}}, {}), 1.0);
    const auto nearby = snap().airports;
    handle(td::detailReply("LSGG"), 2.0);
    auto s = snap();
    EXPECT_EQ(s.airports, nearby);
    ASSERT_TRUE(s.airportDetail.contains("LSGG"));
    EXPECT_EQ(s.airportDetail.at("LSGG").fieldElevationFt, 1416);

    // Replies that name no airport are dropped without a count.
    handle(td::airports({}, {}, true), 3.0);
    handle(td::airports({{"", 1, 1}}, {}, true), 3.0);
    s = snap();
    EXPECT_EQ(s.airportDetail.size(), 1u);
    EXPECT_EQ(s.rejected + s.unknown, 0);
}

TEST_F(FlightFeedTest, DetailCacheKeepsTheSixtyFourNewest) {
    auto ident = [](int i) { return "A" + std::to_string(i); };
    EXPECT_TRUE(feed->shouldAskDetail(ident(0)));
    EXPECT_TRUE(feed->shouldAskDetail(ident(1)));
    for (int i = 0; i < 64; ++i) handle(td::detailReply(ident(i)), 1.0);
    // Storing the oldest again makes it the newest, once.
    handle(td::detailReply(ident(0)), 2.0);
    EXPECT_EQ(snap().airportDetail.size(), 64u);
    EXPECT_FALSE(feed->shouldAskDetail(ident(1)));

    handle(td::detailReply(ident(64)), 3.0);
    auto s = snap();
    EXPECT_EQ(s.airportDetail.size(), 64u);
    EXPECT_FALSE(s.airportDetail.contains(ident(1)));  // the oldest went
    EXPECT_TRUE(s.airportDetail.contains(ident(0)));
    EXPECT_TRUE(feed->shouldAskDetail(ident(1)));  // and may be asked for again
    EXPECT_FALSE(feed->shouldAskDetail(ident(0)));

    handle(td::detailReply(ident(65)), 4.0);
    EXPECT_FALSE(snap().airportDetail.contains(ident(2)));
    EXPECT_TRUE(snap().airportDetail.contains(ident(0)));
}

TEST_F(FlightFeedTest, AsksForEachAirportOnce) {
    EXPECT_TRUE(feed->shouldAskDetail("LSZH"));
    EXPECT_FALSE(feed->shouldAskDetail("LSZH"));
    EXPECT_FALSE(feed->shouldAskDetail(""));
    handle(td::detailReply("LSGG"), 1.0);
    EXPECT_FALSE(feed->shouldAskDetail("LSGG"));
    EXPECT_TRUE(feed->shouldAskDetail("LSZB"));
}

TEST_F(FlightFeedTest, SaysHelloEveryTwoSecondsWhileThePlugInIsSilent) {
    EXPECT_TRUE(feed->shouldSayHello(0.0, std::nullopt));
    EXPECT_FALSE(feed->shouldSayHello(1.0, std::nullopt));
    EXPECT_TRUE(feed->shouldSayHello(2.0, std::nullopt));
    EXPECT_FALSE(feed->shouldSayHello(3.0, std::nullopt));

    // Poses flow all along.
    handle(td::bareStatus(), 10.0);
    EXPECT_FALSE(feed->shouldSayHello(11.0, 10.99));  // status is fresh
    EXPECT_TRUE(feed->shouldSayHello(11.5, 11.49));   // 1.5 s of silence and the last hello is old
    EXPECT_FALSE(feed->shouldSayHello(12.5, 12.49));
    EXPECT_TRUE(feed->shouldSayHello(13.5, 13.49));
}

// While the plug-in reports and no pose goes out, the plug-in would give this
// application's place to any other sender: a hello every half second keeps it.
TEST_F(FlightFeedTest, KeepsItsPlaceWithAHelloEveryHalfSecondWhileNoPoseGoesOut) {
    struct Step {
        double now;
        std::optional<double> lastPose;
        bool hello;
    };
    const Step steps[] = {
        {10.0, std::nullopt, true},
        {10.25, std::nullopt, false},
        {10.5, std::nullopt, true},
        {11.0, std::nullopt, true},
        {11.25, 11.24, false},
        {11.5, 11.49, false},  // tracking
        // Stopped at 11.5: the last pose holds the place for half a second.
        {11.75, 11.5, false},
        {12.0, 11.5, true},
        {12.25, 11.5, false},
        {12.5, 11.5, true},
    };
    for (const Step& step : steps) {
        handle(td::bareStatus(), step.now - 0.01);
        EXPECT_EQ(feed->shouldSayHello(step.now, step.lastPose), step.hello) << step.now;
    }
}

TEST_F(FlightFeedTest, SnapshotWithNonFiniteWeatherEqualsItself) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    handle(td::weather(nan, 10), 1.0);
    handle(td::airports({{"LSZH", 47.46f, 8.55f}}, {}, false, nan, nan), 1.0);
    td::Bytes state = td::flightState(false, 10);
    td::putF32(state, 8, nan);
    handle(state, 1.0);
    handle(td::detailReply("LSGG"), 1.0);
    const auto a = snap();
    const auto b = snap();
    EXPECT_EQ(a, b);
    handle(td::weather(nan, 11), 2.0);
    EXPECT_NE(snap(), a);
}

TEST_F(FlightFeedTest, QueueHandlesDatagramsInArrivalOrderAndCallsBackOutsideTheLock) {
    std::vector<FlightFeed::Snapshot> seen;
    std::shared_ptr<FlightFeed> f;
    f = FlightFeed::make([&](const FlightSample&) {
        EXPECT_TRUE(f->queue().isCurrent());
        seen.push_back(f->snapshot());  // would deadlock if the lock were still held
    });
    f->ingest(td::status({.altFt = 500}), 1.0);
    f->ingest(td::flightState(true, 1), 1.1);
    f->ingest(td::status({.altFt = 900}), 1.2);
    f->ingest(td::flightState(false, 2), 1.3);
    f->drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].telemetry->altFt, 500.0f);
    EXPECT_EQ(seen[1].telemetry->altFt, 900.0f);
    EXPECT_EQ(seen[1].flightStateAt, 1.3);
}

TEST_F(FlightFeedTest, AFloodIsDroppedOnceTheQueueIsFarBehind) {
    std::promise<void> release;
    feed->queue().async([gate = release.get_future().share()] { gate.wait(); });
    const td::Bytes noise{'N', 'O', 'P', 'E'};
    const int flood = 5000;
    for (int i = 0; i < flood; ++i) feed->ingest(noise, 1.0);
    EXPECT_EQ(snap().rejected, flood - int(FlightFeed::kMaxPendingDatagrams));
    release.set_value();
    feed->drain();
    EXPECT_EQ(snap().unknown, int(FlightFeed::kMaxPendingDatagrams));
    // Once caught up, datagrams are handled again.
    feed->ingest(noise, 2.0);
    feed->drain();
    EXPECT_EQ(snap().unknown, int(FlightFeed::kMaxPendingDatagrams) + 1);
}

TEST(FlightFeedLifetime, WorkQueuedForAReleasedFeedDoesNothing) {
    int calls = 0;
    auto feed = FlightFeed::make([&](const FlightSample&) { ++calls; });
    std::promise<void> release;
    feed->queue().async([gate = release.get_future().share()] { gate.wait(); });
    feed->ingest(td::status({}), 1.0);
    feed->ingest(td::flightState(true, 1), 1.0);
    // Opens the gate only once the feed is released, so the queued items find no feed.
    std::thread opener([&, weak = std::weak_ptr<FlightFeed>(feed)] {
        while (!weak.expired()) std::this_thread::yield();
        release.set_value();
    });
    feed.reset();
    opener.join();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace jovra
