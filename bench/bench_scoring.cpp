// Evaluating every stored flight and building the rating timeline, as the rating page
// and the review summary do on each request: 500 one-hour flights at 1 Hz.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "scoring/FlightDebrief.h"
#include "scoring/PilotRatingTimeline.h"

namespace jovra {
namespace {

// Climb, cruise with small wiggles, a 20-minute descent and a landing; every point
// carries an interval peak, as the recorder writes them.
FlightRecord hourFlight(int n) {
    FlightRecord r;
    r.id.bytes[12] = static_cast<std::uint8_t>(n >> 8);
    r.id.bytes[13] = static_cast<std::uint8_t>(n);
    r.startedAt = WallDate{} + std::chrono::hours(n);
    const double touchdownT = 3590;
    const double sinkFpm = 600;
    const double cruiseFt = 500 + 1200 * sinkFpm / 60;
    auto altAt = [&](double t) {
        if (t < 400) return std::min(cruiseFt, 500 + t * 1500 / 60);
        if (t < touchdownT - 1200) return cruiseFt + 20 * std::sin(t / 30);
        if (t < touchdownT) return 500 + (touchdownT - t) * sinkFpm / 60;
        return 500.0;
    };
    for (int i = 0; i < 3600; ++i) {
        const double t = i;
        TrackSample s;
        s.simTimeSec = t;
        s.lat = 47 + t * 1e-4;
        s.lon = 8 + t * 2e-4;
        s.altFt = altAt(t);
        s.aglFt = s.altFt - 500;
        s.iasKt = 120;
        s.gsKt = 125;
        s.vsFpm = (altAt(t + 1) - altAt(t - 1)) / 2 * 60 + ((i % 7) - 3) * 40;
        s.hdgMagDeg = 60;
        s.onGround = t >= touchdownT;
        s.vsPeakFpm = s.vsFpm - 25;
        s.vsPeakSimTimeSec = t - 0.5;
        r.track.push_back(s);
    }
    auto event = [&](FlightEventSnapshot::Kind kind, int i) {
        FlightEventSnapshot e;
        e.kind = kind;
        e.simTimeSec = r.track[static_cast<std::size_t>(i)].simTimeSec;
        e.sample = r.track[static_cast<std::size_t>(i)];
        e.gLoad = 1.3;
        return e;
    };
    r.events = {event(FlightEventSnapshot::Kind::takeoff, 0), event(FlightEventSnapshot::Kind::touchdown, 3590),
                event(FlightEventSnapshot::Kind::landingSettled, 3594)};
    r.events[1].sample.vsFpm = -180 - n % 300;
    r.summary.peakLandingG = 1.2 + (n % 10) * 0.1;
    r.summary.trackSampleCount = 3600;
    r.summary.simDurationSec = 3599;
    return r;
}

const std::vector<FlightRecord>& flights() {
    static const std::vector<FlightRecord> all = [] {
        std::vector<FlightRecord> v;
        for (int n = 0; n < 500; ++n) v.push_back(hourFlight(n));
        return v;
    }();
    return all;
}

void BM_TimelineOf500HourFlights(benchmark::State& state) {
    const auto& records = flights();
    const RatingConfiguration config;
    for (auto _ : state) {
        PilotRatingTimeline t = PilotRatingTimeline::fromRecords(records, config);
        benchmark::DoNotOptimize(t);
    }
    state.counters["eligible"] = PilotRatingTimeline::fromRecords(records, config).eligibleCount;
}
BENCHMARK(BM_TimelineOf500HourFlights)->Unit(benchmark::kMillisecond);

void BM_EvaluateOneHourFlight(benchmark::State& state) {
    const FlightRecord& record = flights().front();
    const RatingConfiguration config;
    for (auto _ : state) benchmark::DoNotOptimize(FlightRatingEvaluation::evaluate(record, config));
}
BENCHMARK(BM_EvaluateOneHourFlight)->Unit(benchmark::kMicrosecond);

void BM_DebriefOneHourFlight(benchmark::State& state) {
    const FlightRecord& record = flights().front();
    for (auto _ : state) benchmark::DoNotOptimize(FlightDebrief::make(record));
}
BENCHMARK(BM_DebriefOneHourFlight)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace jovra

BENCHMARK_MAIN();
