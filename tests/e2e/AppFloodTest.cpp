// A flood of valid flight states at the application, as a local program could send
// them, each ten simulated seconds after the one before: memory stays bounded, Quit
// stays prompt with what was recorded written, and the next real flight is recorded. Bounded in time and count:
// JOVRA_FLOOD_SECONDS long (30 by default: long enough for the track to reach its cap
// and be thinned, where memory peaks) at most kRate datagrams a second.
#include <cstdio>

#include "AppProcessFixture.h"
#include "scoring/FlightRatingEvaluation.h"
#include "scoring/RatingConfiguration.h"
#include "tests/link/FlightFeedDatagrams.h"

namespace jovra {
namespace {

using Kind = FlightEventSnapshot::Kind;

constexpr int kRate = 50'000;
constexpr int kBurst = 500;  // every 10 ms

double floodSeconds() {
    const char* text = std::getenv("JOVRA_FLOOD_SECONDS");
    const double seconds = text ? std::atof(text) : 30;
    return std::clamp(seconds, 0.5, 60.0);
}

class AppFlood : public AppProcess {};

TEST_F(AppFlood, AFloodOfFlightStatesLeavesMemoryBoundedQuitPromptAndTheNextFlightRecorded) {
    const double seconds = prepare(circuit());
    startLink();
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());
    realTime(3, [] { return false; });  // settled
    const long startKb = residentKb();
    ASSERT_GT(startKb, 0);

    // The simulator stands still meanwhile; the flood speaks for it.
    const double duration = floodSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::duration<double>(duration);
    float simTimeSec = 100'000;
    long sent = 0, peakKb = startKb;
    relay->sendToApplication(testdata::flightState(true, simTimeSec));
    for (auto next = start; next < until && sent < long(duration * kRate); next += std::chrono::milliseconds(10)) {
        for (int i = 0; i < kBurst; ++i) {
            simTimeSec += 10;
            if (relay->sendToApplication(testdata::flightState(false, simTimeSec))) ++sent;
        }
        if (sent % 10'000 < kBurst) peakKb = std::max(peakKb, residentKb());
        std::this_thread::sleep_until(next + std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(appRunning());
    peakKb = std::max(peakKb, residentKb());

    // Quit at once, with the queues as full as the flood left them.
    const auto quitStart = std::chrono::steady_clock::now();
    quit();
    const double quitSec = std::chrono::duration<double>(std::chrono::steady_clock::now() - quitStart).count();
    std::printf(
        "flood: %ld datagrams in %.1f s; resident %ld kB at start, at most %ld during the flood; quit took "
        "%.2f s\n",
        sent, duration, startKb, peakKb, quitSec);
    EXPECT_LE(peakKb - startKb, 50 * 1024);
    // What it recorded of the flood's flight was written.
    const auto checkpoint = store.load(store.inProgressURL);
    ASSERT_TRUE(std::holds_alternative<FlightRecord>(checkpoint));
    EXPECT_GT(std::get<FlightRecord>(checkpoint).track.size(), 100u);

    // Started again, the pilot flies the circuit: its older sim clock ends the flood's flight.
    launch(false);
    awaitApplication();
    ASSERT_FALSE(HasFatalFailure());
    flyFast(seconds);
    ASSERT_TRUE(awaitCompletedFlight()) << "the next flight was not stored";
    quit();

    std::size_t complete = 0;
    for (const FlightRecord& flight : store.loadAll()) {
        if (!hasEvent(flight, Kind::complete)) continue;
        ++complete;
        for (Kind k : {Kind::takeoff, Kind::touchdown, Kind::landingSettled}) EXPECT_TRUE(hasEvent(flight, k));
        const auto eval = FlightRatingEvaluation::evaluate(flight, RatingConfiguration{});
        EXPECT_EQ(eval.eligibility, PilotRatingEligibility::eligible) << rawValue(eval.eligibility);
    }
    EXPECT_EQ(complete, 1u);
}

}  // namespace
}  // namespace jovra
