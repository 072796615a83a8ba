// Cost of handling the plug-in's datagrams in the flight feed, and the feed's memory
// bound under a flood.
//
//   build/bench/bench_flight_feed --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <future>
#include <string>
#include <vector>

#include "link/FlightFeed.h"
#include "tests/link/FlightFeedDatagrams.h"

namespace td = jovra::testdata;
using jovra::FlightFeed;

namespace {

// Frames at 60 Hz along a slow turn: a third of a second between fixes, so one
// status in twenty moves the map and the trail.
std::vector<td::Bytes> statusFrames(int count) {
    std::vector<td::Bytes> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(td::status({.lat = 47.0f + 0.0001f * float(i % 5000),
                                     .lon = 8.0f + 0.0001f * float(i % 3000),
                                     .gsKt = 140.0f,
                                     .track = float((i / 7) % 360)}));
    }
    return frames;
}

void BM_HandleStatus(benchmark::State& state) {
    auto feed = FlightFeed::make();
    const auto frames = statusFrames(4096);
    std::size_t i = 0;
    double t = 0;
    for (auto _ : state) {
        feed->handle(frames[i++ % frames.size()], t);
        t += 1.0 / 60.0;
    }
}
BENCHMARK(BM_HandleStatus);

void BM_HandleFlightStateWithSample(benchmark::State& state) {
    std::size_t samples = 0;
    auto feed = FlightFeed::make([&](const jovra::FlightSample& s) { samples += s.nearestAirportIdent ? 1 : 0; });
    feed->handle(td::status({}), 0);
    feed->handle(td::airports({{"LSZH", 47.46f, 8.55f}}, {}), 0);
    feed->handle(td::identity("HB-ABC", "C172"), 0);
    const auto datagram = td::flightState(false, 100);
    double t = 0;
    for (auto _ : state) {
        feed->handle(datagram, t);
        t += 1.0 / 60.0;
    }
    benchmark::DoNotOptimize(samples);
}
BENCHMARK(BM_HandleFlightStateWithSample);

void BM_HandleNearbyAirports(benchmark::State& state) {
    auto feed = FlightFeed::make();
    std::vector<td::Airport> sites;
    std::vector<td::Runway> runways;
    for (int i = 0; i < 20; ++i) {
        sites.push_back({"AP" + std::to_string(i), 47.0f + 0.05f * float(i), 8.0f + 0.05f * float(i)});
        for (int j = 0; j < 2; ++j) runways.push_back({std::uint8_t(i), 47.0f, 8.0f, 47.01f, 8.01f});
    }
    const auto datagram = td::airports(sites, runways);
    for (auto _ : state) feed->handle(datagram, 1.0);
}
BENCHMARK(BM_HandleNearbyAirports);

// A 24-runway detail reply (710 bytes) for a new airport each time, so the cache evicts.
void BM_HandleDetailReply(benchmark::State& state) {
    auto feed = FlightFeed::make();
    std::vector<td::Bytes> replies;
    for (int k = 0; k < 256; ++k) {
        std::vector<td::Runway> runways(24, td::Runway{0, 47.0f, 8.0f, 47.01f, 8.01f});
        replies.push_back(td::airports({{"D" + std::to_string(k), 47.0f, 8.0f}}, runways, true));
    }
    std::size_t i = 0;
    for (auto _ : state) feed->handle(replies[i++ % replies.size()], 1.0);
}
BENCHMARK(BM_HandleDetailReply);

// What the Flight Bar's tick pays under the lock: a copy of the whole picture with a
// full detail cache (64 airports of 24 runways) and a long trail, then the comparison.
void BM_SnapshotCopyFullCache(benchmark::State& state) {
    auto feed = FlightFeed::make();
    for (int k = 0; k < 64; ++k) {
        std::vector<td::Runway> runways(24, td::Runway{0, 47.0f, 8.0f, 47.01f, 8.01f});
        feed->handle(td::airports({{"D" + std::to_string(k), 47.0f, 8.0f}}, runways, true), 1.0);
    }
    const auto frames = statusFrames(4096);
    for (int i = 0; i < 4096; ++i) feed->handle(frames[std::size_t(i)], double(i));
    const auto held = feed->snapshot();
    for (auto _ : state) {
        auto copy = feed->snapshot();
        benchmark::DoNotOptimize(copy == held);
    }
}
BENCHMARK(BM_SnapshotCopyFullCache)->Unit(benchmark::kMicrosecond);

// Mixed traffic of one simulator frame (status and flight state) through the queue:
// ingest, hop to the feed's thread, handle.
void BM_IngestThroughQueue(benchmark::State& state) {
    auto feed = FlightFeed::make([](const jovra::FlightSample&) {});
    const auto frames = statusFrames(512);
    const auto flightState = td::flightState(false, 100);
    const int batch = 512;
    double t = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; i += 2) {
            feed->ingest(frames[std::size_t(i)], t);
            feed->ingest(flightState, t);
            t += 1.0 / 60.0;
        }
        feed->drain();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["per_datagram"] =
        benchmark::Counter(double(state.iterations() * batch),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_IngestThroughQueue)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Bytes the allocator has handed out and not yet taken back.
double heapInUse() { return double(mallinfo2().uordblks); }

// 100,000 datagrams arrive while the feed's queue is stalled: what is kept waiting is
// bounded, the rest is counted as rejected.
void BM_Flood100k(benchmark::State& state) {
    const auto datagram = td::status({});
    for (auto _ : state) {
        auto feed = FlightFeed::make();
        std::promise<void> release;
        feed->queue().async([gate = release.get_future().share()] { gate.wait(); });
        const double before = heapInUse();
        for (int i = 0; i < 100000; ++i) feed->ingest(datagram, 1.0);
        const double during = heapInUse();
        release.set_value();
        feed->drain();
        const auto snapshot = feed->snapshot();
        state.counters["queued_KiB"] = (during - before) / 1024.0;
        state.counters["rejected"] = double(snapshot.rejected);
        state.counters["handled"] = double(100000 - snapshot.rejected);
    }
}
BENCHMARK(BM_Flood100k)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
