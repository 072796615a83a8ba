// A flight far longer than the track's bound holds at one point a second, fed to the
// recorder at the flight feed's rate: the thinned track still reads as continuous.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "flight/FileContents.h"
#include "scoring/FlightDebrief.h"
#include "scoring/FlightProfile.h"
#include "tests/flight/FlightRecorderTestSupport.h"

namespace {

using namespace jovra;
namespace fs = std::filesystem;
using Kind = FlightEventSnapshot::Kind;

TEST(FlightRecorderLongFlight, AFortyHourFlightKeepsNeighbouringPointsWithinThreeSecondsInsideTheBound) {
    RecorderHarness h;
    // The wall clock stands: forty hours of checkpoints every ten seconds would take minutes.
    h.recorder->wallSeconds = [] { return 0.0; };
    constexpr double kEnd = 1000 + 40 * 3600;  // the script starts at 1000 s
    FlightScript::Aircraft aircraft = FlightScript().aircraft;
    std::size_t largest = 0;
    // Segments are fed as they are made, so the samples of forty hours are never held at once.
    const auto fly = [&](const std::function<void(FlightScript&)>& segment) {
        FlightScript script;
        script.aircraft = aircraft;
        segment(script);
        h.feed(script);
        aircraft = script.aircraft;
        if (h.recorder->active()) largest = std::max(largest, h.recorder->active()->track.size());
    };
    fly([](FlightScript& s) { s.departure(); });
    // Each hour a steep climb and descent: readings the scoring sets aside as a data gap
    // when no neighbouring point lies within 3 s.
    while (aircraft.simTimeSec + 3600 + 400 < kEnd)
        fly([](FlightScript& s) { s.fly(60, 3600).fly(60, 0).fly(60, -3600).fly(3420, 0); });
    fly([&](FlightScript& s) { s.fly(kEnd - 210 - s.simTime(), 0).approach().landing(-180, 1.25).stop(); });
    ASSERT_LE(aircraft.simTimeSec, kEnd);
    ASSERT_GT(aircraft.simTimeSec, kEnd - 60);

    ASSERT_EQ(h.saved.size(), 1u);
    const FlightRecord& flight = h.saved[0];
    EXPECT_FALSE(flight.interrupted);
    EXPECT_EQ(flight.events.back().kind, Kind::complete);
    EXPECT_LE(largest, FlightRecorder::kMaxTrackPoints);
    const auto& track = flight.track;
    ASSERT_LE(track.size(), FlightRecorder::kMaxTrackPoints);
    EXPECT_EQ(track.front().simTimeSec, flight.events.front().simTimeSec);  // from the takeoff
    std::size_t worst = 1;
    for (std::size_t i = 1; i < track.size(); ++i)
        if (track[i].simTimeSec - track[i - 1].simTimeSec > track[worst].simTimeSec - track[worst - 1].simTimeSec)
            worst = i;
    EXPECT_LE(track[worst].simTimeSec - track[worst - 1].simTimeSec, 3) << "at " << track[worst].simTimeSec;
    // The approach keeps every second.
    for (std::size_t i = track.size() - 300; i < track.size(); ++i)
        ASSERT_EQ(track[i].simTimeSec - track[i - 1].simTimeSec, 1) << i;

    const FlightDebrief debrief = FlightDebrief::make(flight);
    std::size_t dataGaps = 0;
    for (const auto& reading : debrief.ignoredReadings)
        if (reading.reason == IgnoredReading::Reason::dataGap) ++dataGaps;
    EXPECT_EQ(dataGaps, 0u);
    EXPECT_TRUE(FlightProfile::make(flight, debrief).gaps.empty());
    // Stored, it reads back whole.
    EXPECT_LT(fs::file_size(h.store.fileFor(flight.id)), kMaxFlightFileBytes);
    const auto all = h.store.loadAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].track.size(), track.size());
}

// On the simulator's own frames a point comes a frame after the second, so thinning can
// take only every other point, and yet forty hours fit the bound with no step over 3 s:
// at 30 and at 60 fps, and at frames of uneven length between the two.
TEST(FlightRecorderLongFlight, FortyHoursAtTheSimulatorsFrameRatesKeepNeighbouringPointsWithinThreeSeconds) {
    struct Frames {
        const char* name;
        double shortest, longest;
    };
    for (const Frames frames : {Frames{"30 fps", 1.0 / 30, 1.0 / 30}, Frames{"60 fps", 1.0 / 60, 1.0 / 60},
                                Frames{"30 to 60 fps", 1.0 / 60, 1.0 / 30}}) {
        SCOPED_TRACE(frames.name);
        RecorderHarness h;
        h.recorder->wallSeconds = [] { return 0.0; };
        constexpr double kEnd = 1000 + 40 * 3600;
        FlightScript departure;
        departure.departure();
        h.feed(departure);
        // Cruise; the sim clock reaches the recorder in single precision, as the datagram
        // carries it.
        FlightSample cruise = departure.samples().back();
        std::mt19937 random(7);
        std::uniform_real_distribution<double> frame(frames.shortest, frames.longest);
        const double start = departure.simTime();
        double t = start;
        std::size_t largestTrack = 0;
        for (long k = 0; t < kEnd - 400; ++k) {
            t = frames.shortest == frames.longest ? start + k * frames.shortest : t + frame(random);
            cruise.state.simTimeSec = static_cast<float>(t);
            h.recorder->ingest(cruise);
            if (k % 65536 == 0) largestTrack = std::max(largestTrack, h.recorder->active()->track.size());
        }
        FlightScript arrival(static_cast<float>(t + frames.longest));
        arrival.aircraft.altFt = departure.aircraft.altFt;
        arrival.aircraft.latDeg = departure.aircraft.latDeg;
        arrival.aircraft.lonDeg = departure.aircraft.lonDeg;
        arrival.approach().landing(-180, 1.25).stop();
        h.feed(arrival);

        ASSERT_EQ(h.saved.size(), 1u);
        const auto& track = h.saved[0].track;
        EXPECT_LE(track.size(), FlightRecorder::kMaxTrackPoints);
        EXPECT_LE(largestTrack, FlightRecorder::kMaxTrackPoints);
        double largest = 0, smallest = 3;
        for (std::size_t i = 1; i < track.size(); ++i) {
            largest = std::max(largest, track[i].simTimeSec - track[i - 1].simTimeSec);
            smallest = std::min(smallest, track[i].simTimeSec - track[i - 1].simTimeSec);
        }
        EXPECT_LE(largest, 3);
        EXPECT_GE(smallest, 1);
    }
}

}  // namespace
