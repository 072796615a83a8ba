// Cost of the stored-flight format: encoding and decoding a 3-hour flight (what every
// checkpoint and every load pays), a checkpoint write to disk, and loading 500 stored
// one-hour flights as the review does at start-up and after each stored flight (on a
// thread per core, and on one). Beside the load, its floor: the same points written
// into new memory, with no JSON.
//
//   build/bench/bench_flight_store --benchmark_min_time=2
//   build/bench/bench_flight_store --benchmark_filter='LoadAll|Fill'   (the load beside its floor)
//   build/bench/bench_flight_store --benchmark_filter=FullTrack          (memory of a full track)

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "flight/FlightRecordJson.h"
#include "flight/FlightRecorder.h"
#include "flight/FlightStore.h"
#include "sys/settings/AtomicFile.h"

namespace jovra {
namespace {

// A flight as the recorder writes it: telemetry widened from single precision (so
// most numbers print with 8 to 17 digits), an interval peak on every point.
FlightRecord flight(int n, int seconds) {
    FlightRecord r;
    r.id = Uuid::random();
    r.startedAt = WallDate{} + std::chrono::hours(24 * 365 * 56 + n);
    r.endedAt = r.startedAt + std::chrono::seconds(seconds);
    r.simStartSec = 1000;
    r.simEndSec = 1000.0 + seconds;
    r.aircraftTail = "D-EJVR";
    r.aircraftICAO = "C172";
    r.departureIdent = "EDDM";
    r.arrivalIdent = "LOWI";
    r.track.reserve(static_cast<std::size_t>(seconds));
    for (int i = 0; i < seconds; ++i) {
        const double t = 1000.0 + i + 0.0625 * (i % 3);
        TrackSample s;
        s.simTimeSec = t;
        s.lat = static_cast<float>(48.35 + i * 1.3e-4);
        s.lon = static_cast<float>(11.78 - i * 2.1e-4);
        s.altFt = static_cast<float>(1500 + 4500 * std::sin(i * 3.14159 / seconds) + std::sin(i / 7.0) * 13.7);
        s.aglFt = static_cast<float>(s.altFt - 1480.25);
        s.iasKt = static_cast<float>(105 + std::sin(i / 11.0) * 3.3);
        s.gsKt = static_cast<float>(s.iasKt + 7.45);
        s.vsFpm = static_cast<float>(std::cos(i / 9.0) * 640.3);
        s.hdgMagDeg = static_cast<float>(262.4 + std::sin(i / 50.0) * 4.1);
        s.trackTrueDeg = static_cast<float>(s.hdgMagDeg + 3.7);
        s.onGround = false;
        s.vsPeakFpm = static_cast<float>(s.vsFpm * 1.07);
        s.vsPeakSimTimeSec = t - 0.375;
        r.track.push_back(s);
    }
    const auto event = [&](FlightEventSnapshot::Kind kind, std::size_t i) {
        return FlightEventSnapshot{kind, r.track[i].simTimeSec, r.track[i], 1.25, std::nullopt};
    };
    const std::size_t last = r.track.size() - 1;
    r.events = {event(FlightEventSnapshot::Kind::takeoff, 0), event(FlightEventSnapshot::Kind::touchdown, last - 70),
                event(FlightEventSnapshot::Kind::landingSettled, last - 66),
                event(FlightEventSnapshot::Kind::complete, last)};
    r.summary.simDurationSec = seconds;
    r.summary.trackSampleCount = static_cast<std::int64_t>(r.track.size());
    r.summary.maxAltFt = 6000;
    r.summary.touchdownVsFpm = -180.5;
    r.summary.peakLandingG = 1.31;
    return r;
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "jovra-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

void BM_EncodeThreeHourFlight(benchmark::State& state) {
    const FlightRecord r = flight(0, 3 * 3600);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string json = encodeFlightRecord(r);
        bytes = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EncodeThreeHourFlight)->Unit(benchmark::kMillisecond);

// A checkpoint's encoding: the track's text kept from the one before, one point added.
void BM_EncodeThreeHourFlightKeepingTrackText(benchmark::State& state) {
    FlightRecord r = flight(0, 3 * 3600);
    EncodedTrack track;
    benchmark::DoNotOptimize(encodeFlightRecord(r, track).head.data());
    for (auto _ : state) {
        r.track.push_back(r.track.back());
        r.track.back().simTimeSec += 1;
        const FlightDocument document = encodeFlightRecord(r, track);
        benchmark::DoNotOptimize(document.tail.data());
    }
}
BENCHMARK(BM_EncodeThreeHourFlightKeepingTrackText)->Unit(benchmark::kMillisecond);

void BM_DecodeThreeHourFlight(benchmark::State& state) {
    const std::string json = encodeFlightRecord(flight(0, 3 * 3600));
    for (auto _ : state) {
        auto r = decodeFlightRecord(json);
        if (!r) state.SkipWithError("did not decode");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_DecodeThreeHourFlight)->Unit(benchmark::kMillisecond);

// Encode and write atomically with fsync, as every 10 s of a 3-hour flight near its end.
void BM_CheckpointWriteThreeHourFlight(benchmark::State& state) {
    TempFolder folder;
    const FlightStore store = FlightStore::inSupportFolder(folder.path);
    const FlightRecord r = flight(0, 3 * 3600);
    for (auto _ : state)
        if (store.writeInProgress(r)) state.SkipWithError("write failed");
}
BENCHMARK(BM_CheckpointWriteThreeHourFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same as the recorder does it: the track's text is kept from the checkpoint
// before, and ten points (seconds) have been added since.
void BM_CheckpointWriteThreeHourFlightKeepingTrackText(benchmark::State& state) {
    TempFolder folder;
    const FlightStore store = FlightStore::inSupportFolder(folder.path);
    FlightRecord r = flight(0, 3 * 3600);
    const FlightRecord more = flight(0, 4 * 3600);
    EncodedTrack track;
    if (store.writeInProgress(r, track)) state.SkipWithError("write failed");
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 10 && r.track.size() < more.track.size(); ++i)
            r.track.push_back(more.track[r.track.size()]);
        state.ResumeTiming();
        if (store.writeInProgress(r, track)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_CheckpointWriteThreeHourFlightKeepingTrackText)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the atomic write with its fsync calls, of a 3-hour flight's text: the floor of a checkpoint.
void BM_AtomicWriteThreeHourFlight(benchmark::State& state) {
    TempFolder folder;
    const std::string json = encodeFlightRecord(flight(0, 3 * 3600));
    const auto file = folder.path / "flight-in-progress.json";
    for (auto _ : state)
        if (writeFileAtomically(file, json)) state.SkipWithError("write failed");
}
BENCHMARK(BM_AtomicWriteThreeHourFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a flight at the track's bound holds in memory while it is recorded: the points
// themselves and the checkpoint's kept text of them (with a fingerprint per point), as
// heap bytes in use; and the document a store of it formats once more, for a moment.
std::size_t heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;  // large blocks are mapped on their own
}

void BM_FullTrackMemory(benchmark::State& state) {
    const std::size_t points = FlightRecorder::kMaxTrackPoints;
    std::size_t held = 0, document = 0;
    for (auto _ : state) {
        ::malloc_trim(0);
        const std::size_t before = heapInUse();
        {
            FlightRecord r = flight(0, static_cast<int>(points));
            r.track.shrink_to_fit();  // the recorder grows a track to the bound, not past it
            EncodedTrack track;
            benchmark::DoNotOptimize(encodeFlightRecord(r, track).head.data());
            held = heapInUse() - before;
            state.counters["track_MB"] = double(r.track.capacity() * sizeof(TrackSample)) / 1e6;
            state.counters["text_MB"] = double(track.text.capacity() + track.written.capacity() * 8) / 1e6;
            document = encodeFlightRecord(r).size();
        }
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["point_bytes"] = static_cast<double>(sizeof(TrackSample));
    state.counters["held_bytes_per_point"] = static_cast<double>(held) / static_cast<double>(points);
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
    state.counters["store_document_MB"] = static_cast<double>(document) / 1e6;
}
BENCHMARK(BM_FullTrackMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

// Also gives the user and system CPU time of a round, summed over the threads that
// decode. Part of both is the first touch of the ~245 MB of points the records hold,
// which depends on the machine far more than on the code: the floor below measures it
// alone. The second run decodes on the calling thread only, as loadAll did before it
// used a thread per core.
void loadAll500HourFlights(benchmark::State& state, unsigned threads) {
    TempFolder folder;
    const FlightStore store = FlightStore::inSupportFolder(folder.path);
    for (int n = 0; n < 500; ++n)
        if (store.save(flight(n, 3600))) state.SkipWithError("save failed");
    std::size_t count = 0;
    double user = 0, system = 0;
    for (auto _ : state) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        auto all = threads ? store.loadAll(threads) : store.loadAll();
        ::getrusage(RUSAGE_SELF, &after);
        user += seconds(after.ru_utime) - seconds(before.ru_utime);
        system += seconds(after.ru_stime) - seconds(before.ru_stime);
        count = all.size();
        benchmark::DoNotOptimize(all.data());
        // Handing the memory back is not part of loading; giving it to the system makes
        // every round start as the application does, with no freed memory to reuse.
        state.PauseTiming();
        all = {};
        ::malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["flights"] = static_cast<double>(count);
    state.counters["user_s"] = benchmark::Counter(user, benchmark::Counter::kAvgIterations);
    state.counters["system_s"] = benchmark::Counter(system, benchmark::Counter::kAvgIterations);
    state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
}
void BM_LoadAll500HourFlights(benchmark::State& state) { loadAll500HourFlights(state, 0); }
BENCHMARK(BM_LoadAll500HourFlights)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
void BM_LoadAll500HourFlightsOnOneThread(benchmark::State& state) { loadAll500HourFlights(state, 1); }
BENCHMARK(BM_LoadAll500HourFlightsOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The floor under any loadAll: the points of 500 one-hour flights written into new
// memory, as the records hold them, with no file and no JSON.
void BM_FillPointsOf500HourFlights(benchmark::State& state) {
    const FlightRecord one = flight(0, 3600);
    double user = 0, system = 0;
    for (auto _ : state) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_THREAD, &before);
        std::vector<std::vector<TrackSample>> tracks(500);
        for (auto& track : tracks) {
            track.reserve(one.track.size());
            for (const TrackSample& s : one.track) track.push_back(s);
        }
        ::getrusage(RUSAGE_THREAD, &after);
        user += seconds(after.ru_utime) - seconds(before.ru_utime);
        system += seconds(after.ru_stime) - seconds(before.ru_stime);
        benchmark::DoNotOptimize(tracks.data());
        state.PauseTiming();
        tracks = {};
        ::malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["MB"] = 500.0 * static_cast<double>(one.track.size() * sizeof(TrackSample)) / 1e6;
    state.counters["user_s"] = benchmark::Counter(user, benchmark::Counter::kAvgIterations);
    state.counters["system_s"] = benchmark::Counter(system, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FillPointsOf500HourFlights)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace jovra

BENCHMARK_MAIN();
