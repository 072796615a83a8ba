#include <gtest/gtest.h>

#include <cmath>

#include "tests/flight/FlightRecorderTestSupport.h"

namespace {

using namespace jovra;
using Kind = FlightEventSnapshot::Kind;

std::vector<Kind> kinds(const FlightRecord& r) {
    std::vector<Kind> out;
    for (const auto& e : r.events) out.push_back(e.kind);
    return out;
}
std::vector<double> eventTimes(const FlightRecord& r) {
    std::vector<double> out;
    for (const auto& e : r.events) out.push_back(e.simTimeSec);
    return out;
}

void expectTrackSpacing(const FlightRecord& r) {
    ASSERT_FALSE(r.track.empty());
    EXPECT_EQ(r.summary.trackSampleCount, static_cast<std::int64_t>(r.track.size()));
    for (std::size_t i = 1; i < r.track.size(); ++i)
        EXPECT_GE(r.track[i].simTimeSec - r.track[i - 1].simTimeSec, 1.0) << "point " << i;
}

// The clean flight: taxi from 1000 s, lift-off at 1040, climb 1200 ft, cruise, descend at
// -600 fpm, touchdown at 1339.9375 at -180 fpm and 1.25 G, below 1 kt from 1364.5.
TEST(FlightRecorder, CleanFlightIsRecordedFromTakeoffToCompletion) {
    RecorderHarness h;
    h.feed(FlightScript::cleanLanding());
    ASSERT_EQ(h.saved.size(), 1u);
    const FlightRecord& r = h.saved[0];
    EXPECT_EQ(r.id, RecorderHarness::idNumber(1));
    EXPECT_EQ(kinds(r), (std::vector<Kind>{Kind::takeoff, Kind::touchdown, Kind::landingSettled, Kind::complete}));
    EXPECT_EQ(eventTimes(r), (std::vector<double>{1040, 1339.9375, 1342.9375, 1424.5}));
    for (const auto& e : r.events) EXPECT_EQ(e.sample.simTimeSec, e.simTimeSec);
    EXPECT_EQ(r.simStartSec, 1040);
    EXPECT_EQ(r.simEndSec, 1424.5);
    EXPECT_EQ(r.startedAt, WallDate{std::chrono::sys_days{std::chrono::March / 14 / 2026} + std::chrono::hours{9}});
    EXPECT_EQ(r.endedAt, r.startedAt + std::chrono::minutes{1});
    EXPECT_EQ(r.departureIdent, "LOWI");
    EXPECT_EQ(r.arrivalIdent, "LOWI");
    EXPECT_EQ(r.aircraftTail, "D-EJVR");
    EXPECT_EQ(r.aircraftICAO, "C172");
    EXPECT_FALSE(r.interrupted);
    EXPECT_FALSE(r.simPauses);

    const FlightSummary& s = r.summary;
    EXPECT_EQ(s.simDurationSec, 1424.5 - 1040);
    EXPECT_EQ(s.airborneSec, 1339.9375 - 1040);
    EXPECT_EQ(s.maxAltFt, 1906 + 1200);
    EXPECT_EQ(s.maxVsFpm, 600);
    EXPECT_EQ(s.minVsFpm, -600);
    EXPECT_EQ(s.maxIasKt, 80);
    EXPECT_EQ(s.touchdownVsFpm, -180);
    EXPECT_EQ(s.touchdownIasKt, 55);
    EXPECT_EQ(s.touchdownGsKt, 55);
    EXPECT_EQ(s.peakLandingG, 1.25);
    EXPECT_FALSE(s.hadTelemetryGap);

    const FlightEventSnapshot& touchdown = r.events[1];
    EXPECT_EQ(touchdown.gLoad, 1.25);
    EXPECT_EQ(touchdown.peakGLoad, 1.25);
    EXPECT_EQ(touchdown.sample.vsFpm, -180);
    EXPECT_EQ(touchdown.sample.onGround, true);
    // The hardest descent since the last track point (at 1339 s), the earliest of equals.
    EXPECT_EQ(touchdown.sample.vsPeakFpm, -600);
    EXPECT_EQ(touchdown.sample.vsPeakSimTimeSec, 1339.0625);
    EXPECT_EQ(r.events[0].sample.onGround, false);
    EXPECT_FALSE(r.events[0].sample.vsPeakFpm);

    expectTrackSpacing(r);
    EXPECT_EQ(r.track.front().simTimeSec, 1040);
    EXPECT_EQ(r.track.back().simTimeSec, 1424);
    EXPECT_EQ(r.track.size(), 385u);
    EXPECT_EQ(r.track[1].vsPeakFpm, 600);
    EXPECT_EQ(r.track[1].vsPeakSimTimeSec, 1040.0625);

    EXPECT_FALSE(std::filesystem::exists(h.store.inProgressURL));
    EXPECT_EQ(h.recorder->lastCompletedFlightID(), r.id);
    EXPECT_EQ(h.recorder->phase(), FlightPhase::complete);
    EXPECT_EQ(h.store.loadAll(), h.saved);
}

TEST(FlightRecorder, BounceStaysOneLandingWithThePeakOfTheReContact) {
    RecorderHarness h;
    h.feed(FlightScript::bounce());
    ASSERT_EQ(h.saved.size(), 1u);
    const FlightRecord& r = h.saved[0];
    EXPECT_EQ(kinds(r), (std::vector<Kind>{Kind::takeoff, Kind::touchdown, Kind::landingSettled, Kind::complete}));
    EXPECT_EQ(r.events[1].gLoad, 1.6);
    EXPECT_EQ(r.events[1].peakGLoad, 1.8);
    EXPECT_EQ(r.summary.peakLandingG, 1.8);
    EXPECT_EQ(r.summary.touchdownVsFpm, -420);
    // Settled 3 s after the re-contact, not after the first touchdown.
    EXPECT_EQ(r.events[2].simTimeSec - r.events[1].simTimeSec, 1 + 2 + 0.0625 + 3);
}

TEST(FlightRecorder, TouchAndGoContinuesTheRecordWithATakeoffAtLiftOff) {
    RecorderHarness h;
    FlightScript script = FlightScript::touchAndGo();
    h.feed(script);
    ASSERT_EQ(h.saved.size(), 1u);
    const FlightRecord& r = h.saved[0];
    EXPECT_EQ(kinds(r), (std::vector<Kind>{Kind::takeoff, Kind::touchdown, Kind::landingSettled, Kind::takeoff,
                                           Kind::touchdown, Kind::landingSettled, Kind::complete}));
    // Touchdown at 1339.9375, 5 s on the runway, the first airborne sample at 1345: the
    // 50 ft rule fires 5 s later but the takeoff is dated at lift-off, with that sample.
    EXPECT_EQ(r.events[3].simTimeSec, 1345);
    EXPECT_EQ(r.events[3].sample.simTimeSec, 1345);
    EXPECT_EQ(r.events[3].sample.altFt, 1906 + 0.625);
    EXPECT_EQ(r.summary.airborneSec, r.events[4].simTimeSec - 1345);
    EXPECT_EQ(r.summary.touchdownVsFpm, -150);
    EXPECT_EQ(r.summary.peakLandingG, 1.2);
    EXPECT_EQ(r.events[1].peakGLoad, 1.3);
    expectTrackSpacing(r);
}

TEST(FlightRecorder, TakeoffClearsTheArrivalOfTheLandingBefore) {
    RecorderHarness h;
    FlightScript script;
    script.departure().fly(60, 0).approach();
    script.aircraft.nearestAirportIdent = "LOWS";
    script.landing(-200, 1.3);  // settled at LOWS
    script.aircraft.iasKt = script.aircraft.gsKt = 65;
    script.fly(30, 600);
    const auto& samples = script.samples();
    h.feed(samples);
    ASSERT_TRUE(h.recorder->active());
    EXPECT_EQ(h.recorder->active()->arrivalIdent, std::nullopt);
    h.feed(FlightScript(script.simTime()).replay(1).samples());
    ASSERT_EQ(h.saved.size(), 1u);
    EXPECT_TRUE(h.saved[0].interrupted);
}

TEST(FlightRecorder, PauseIsNotedAndItsSamplesAndTheTwoSecondsAfterAreNotCounted) {
    RecorderHarness h;
    FlightScript script;
    script.departure().fly(10.5, 0);
    const double pauseAt = script.simTime();
    const double cruiseAlt = script.aircraft.altFt;
    script.aircraft.altFt = cruiseAlt + 5000;  // readings during the pause must not count
    script.paused(30);
    script.aircraft.altFt = cruiseAlt + 3000;  // nor those in the 2 s after it
    script.fly(1.9375, 0);
    script.aircraft.altFt = cruiseAlt;
    script.fly(20, 0).approach().landing(-180, 1.25).stop();
    h.feed(script);
    ASSERT_EQ(h.saved.size(), 1u);
    const FlightRecord& r = h.saved[0];
    EXPECT_EQ(r.simPauses, std::vector<double>{pauseAt});
    EXPECT_EQ(r.summary.maxAltFt, cruiseAlt);
    EXPECT_FALSE(r.summary.hadTelemetryGap);
    expectTrackSpacing(r);
    // No point while the clock stood; the first one after it carries no peak.
    const auto after =
        std::find_if(r.track.begin(), r.track.end(), [&](const TrackSample& p) { return p.simTimeSec > pauseAt; });
    ASSERT_NE(after, r.track.end());
    EXPECT_FALSE(after->vsPeakFpm);
    EXPECT_TRUE(std::prev(after)->simTimeSec < pauseAt);
    EXPECT_TRUE((after + 3)->vsPeakFpm);
}

TEST(FlightRecorder, GapsMarkTheFlightAndLeaveTheNextPointWithoutPeak) {
    const struct {
        double gap;
        bool marksFlight;
    } cases[] = {{2.5, true}, {0.8, false}, {0.5, false}};
    for (const auto& c : cases) {
        RecorderHarness h;
        FlightScript script;
        script.departure().fly(10.5, -60);
        const double before = script.simTime();
        script.gap(c.gap - FlightScript::kStepSec).fly(5, -60);
        h.feed(script);
        const FlightRecord& r = *h.recorder->active();
        EXPECT_EQ(r.summary.hadTelemetryGap, c.marksFlight) << c.gap;
        const auto after =
            std::find_if(r.track.begin(), r.track.end(), [&](const TrackSample& p) { return p.simTimeSec >= before; });
        ASSERT_NE(after, r.track.end());
        EXPECT_EQ(after->vsPeakFpm.has_value(), c.gap <= 0.5) << c.gap;
    }
}

TEST(FlightRecorder, LateIdentityFillsTheAircraftOnlyBeforeTheFirstTouchdown) {
    for (const bool beforeTouchdown : {true, false}) {
        RecorderHarness h;
        FlightScript script;
        script.aircraft.identity.reset();
        script.departure();
        if (beforeTouchdown) script.aircraft.identity = AircraftIdentity{"N172SP", std::nullopt};
        script.fly(60, 0).approach().landing(-180, 1.25);
        script.aircraft.identity = AircraftIdentity{"N172SP", "C172"};
        script.stop();
        h.feed(script);
        ASSERT_EQ(h.saved.size(), 1u);
        EXPECT_EQ(h.saved[0].aircraftTail, beforeTouchdown ? std::optional<std::string>("N172SP") : std::nullopt);
        EXPECT_EQ(h.saved[0].aircraftICAO, std::nullopt);
    }
}

TEST(FlightRecorder, LandingPeakCountsOnlyTheFirstSecondOfContact) {
    RecorderHarness h;
    FlightScript script;
    script.departure().fly(60, 0).approach();
    script.aircraft.iasKt = script.aircraft.gsKt = 55;
    script.touchdown(-200, 1.2).ground(0.6875, 55);  // to touchdown + 0.75 s
    script.aircraft.gLoad = 1.6;
    script.ground(0.0625, 55);  // + 0.75 s
    script.aircraft.gLoad = 1.0;
    script.ground(0.625, 55);
    script.aircraft.gLoad = 1.9;
    script.ground(0.0625, 55);  // + 1.4375 s
    script.aircraft.gLoad = 1.0;
    script.ground(5, 55, 40);
    // Settled; a bounce in the roll-out: re-contact at 1.8 G counts, 1.2 s later does not.
    script.aircraft.iasKt = script.aircraft.gsKt = 40;
    script.fly(1, 60);
    script.touchdown(-60, 1.8).ground(1.125, 40);
    script.aircraft.gLoad = 2.5;
    script.ground(0.0625, 40);  // + 1.1875 s after re-contact
    script.aircraft.gLoad = 1.0;
    script.stop();
    h.feed(script);
    ASSERT_EQ(h.saved.size(), 1u);
    const FlightRecord& r = h.saved[0];
    ASSERT_EQ(kinds(r), (std::vector<Kind>{Kind::takeoff, Kind::touchdown, Kind::landingSettled, Kind::complete}));
    EXPECT_EQ(r.events[1].peakGLoad, 1.8);
    EXPECT_EQ(r.summary.peakLandingG, 1.8);

    // Without the roll-out bounce the landing's own peak is 1.6.
    RecorderHarness plain;
    const auto& samples = script.samples();
    plain.feed(samples, 0, sampleAt(samples, 1339.9375 + 6.4));
    ASSERT_TRUE(plain.recorder->active());
    EXPECT_EQ(plain.recorder->active()->summary.peakLandingG, 1.6);
}

TEST(FlightRecorder, SparseSamplesStillGiveOnePointPerSecondAtMost) {
    const auto all = FlightScript::cleanLanding().samples();
    std::vector<FlightSample> sparse;
    for (std::size_t i = 0; i < all.size(); i += 6) sparse.push_back(all[i]);  // every 0.375 s
    RecorderHarness h;
    h.feed(sparse);
    ASSERT_EQ(h.saved.size(), 1u);
    const FlightRecord& r = h.saved[0];
    expectTrackSpacing(r);
    EXPECT_EQ(r.track.front().simTimeSec, r.simStartSec);
    EXPECT_EQ(r.events.front().simTimeSec, r.simStartSec);
}

// The clean flight as the simulator's frames bring it, at 30 and 60 fps, the sim clock in
// single precision as the datagram carries it: no point comes short of a second after the
// one before, and a flight within the bound keeps every point that rule gives.
TEST(FlightRecorder, TrackAtTheSimulatorsFrameRatesTakesTheFirstFrameAWholeSecondOn) {
    const auto script = FlightScript::cleanLanding().samples();
    for (const double fps : {30.0, 60.0}) {
        SCOPED_TRACE(fps);
        std::vector<FlightSample> frames;
        std::size_t at = 0;
        for (long k = 0;; ++k) {
            const double t = 1000 + k / fps;
            while (at + 1 < script.size() && *script[at + 1].state.simTimeSec <= t) ++at;
            if (at + 1 == script.size()) break;
            frames.push_back(script[at]);
            frames.back().state.simTimeSec = static_cast<float>(t);
        }
        RecorderHarness h;
        h.feed(frames);
        ASSERT_EQ(h.saved.size(), 1u);
        const FlightRecord& r = h.saved[0];

        std::vector<double> expected;
        for (const FlightSample& f : frames) {
            const double t = *f.state.simTimeSec;
            if (t < r.simStartSec || t >= *r.simEndSec) continue;
            if (expected.empty() || t - expected.back() >= 1) expected.push_back(t);
        }
        std::vector<double> stored;
        for (const TrackSample& p : r.track) stored.push_back(p.simTimeSec);
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(r.track.front().simTimeSec, r.simStartSec);
        EXPECT_GT(r.track.size(), 300u);
    }
}

TEST(FlightRecorder, CheckpointFollowsTheFlightEveryTenSecondsOfSimTime) {
    RecorderHarness h;
    FlightScript script;
    script.departure().fly(60, 0);
    const auto& samples = script.samples();
    const std::size_t takeoff = sampleAt(samples, 1040);
    h.feed(samples, 0, sampleAt(samples, 1049.9375) + 1);
    EXPECT_EQ(h.checkpoint()->track.back().simTimeSec, 1040);  // written at the takeoff
    h.feed(samples, sampleAt(samples, 1049.9375) + 1, sampleAt(samples, 1050) + 1);
    auto first = h.checkpoint();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->track.back().simTimeSec, 1050);
    EXPECT_EQ(first->summary.trackSampleCount, 11);
    EXPECT_FALSE(first->interrupted);
    EXPECT_EQ(*h.recorder->active(), *first);
    h.feed(samples, sampleAt(samples, 1050) + 1, sampleAt(samples, 1059.9375) + 1);
    EXPECT_EQ(h.checkpoint()->track.back().simTimeSec, 1050);
    h.feed(samples, sampleAt(samples, 1059.9375) + 1);
    EXPECT_GE(h.checkpoint()->track.back().simTimeSec, 1060);
    EXPECT_GT(takeoff, 0u);
}

TEST(FlightRecorder, SamplesWithoutSimTimeOnlyMoveThePhase) {
    RecorderHarness h;
    FlightScript script;
    script.departure();
    auto samples = script.samples();
    for (auto& s : samples) s.state.simTimeSec.reset();
    h.feed(samples);
    EXPECT_FALSE(h.recorder->active());
    EXPECT_EQ(h.recorder->phase(), FlightPhase::unknown);
    // A sim time that is not a number is treated the same way.
    samples = script.samples();
    for (auto& s : samples) s.state.simTimeSec = std::nan("");
    h.feed(samples);
    EXPECT_FALSE(h.recorder->active());
}

}  // namespace
