// The cost of one frame of the Flight Bar's map: the offline base map alone and the whole
// map pane, at the distances a pilot zooms through, with the bins decoded (the first
// frame of an area pays that once, see BM_DecodeBins). Per-frame median and 99th
// percentile in the counters, in this thread's processor time.
//   build/bench/bench_base_map --benchmark_min_time=2
#include "bench/BaseMapReady.h"
#include "bench/SanFranciscoApproach.h"
#include "flightbar/MapProjection.h"
#include "flightbar/views/BaseMapPainter.h"
#include "flightbar/views/MapPane.h"
#include "platform/mapdata/GshhgMapSource.h"
#include "platform/qt/QtMainQueue.h"
#include "sys/dispatch/MainQueue.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <vector>

namespace {

using namespace jovra;

// This thread's processor time in milliseconds: frames are timed by the work they do, so
// that a busy machine taking the processor away does not count as drawing time.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The median and the 99th percentile of single frames.
void reportFrames(benchmark::State& state, std::vector<double>& frames) {
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
}

// The expanded bar's map pane, on final for San Francisco's 28R.
constexpr double kWidth = 616, kHeight = 282;
const MapCamera kCamera{sfo::kLatitude, sfo::kLongitude, 4000, sfo::kTrack};

void BM_BaseMapFrame(benchmark::State& state) {
    BaseMapPainter painter(BaseMapPainter::installed());
    QImage canvas(static_cast<int>(kWidth), static_cast<int>(kHeight), QImage::Format_ARGB32_Premultiplied);
    MapCamera camera = kCamera;
    camera.distance = static_cast<double>(state.range(0));
    const MapProjection projection(camera, kWidth, kHeight);
    awaitBaseMap([&] {
        QPainter warm(&canvas);  // decoded once, as the first frames of an area have them
        painter.paint(warm, projection, kWidth, kHeight);
    });
    std::vector<double> frames;
    for (auto _ : state) {
        const double start = threadMs();
        {
            QPainter p(&canvas);
            p.setRenderHint(QPainter::Antialiasing);
            painter.paint(p, projection, kWidth, kHeight);
        }
        frames.push_back(threadMs() - start);
    }
    reportFrames(state, frames);
}
BENCHMARK(BM_BaseMapFrame)->Arg(4000)->Arg(40000)->Arg(400000)->Unit(benchmark::kMillisecond);

// A whole frame of the map pane as the bar shows it: base map, runways, labels, trail,
// aircraft and overlays.
void BM_MapPaneFrame(benchmark::State& state) {
    MapPane pane;
    FlightMapInputs inputs;
    inputs.fix = MapFix{sfo::kLatitude, sfo::kLongitude, sfo::kTrack};
    inputs.route = sfo::trail();
    inputs.airports = sfo::airports();
    pane.resize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    pane.present(inputs);
    pane.show();
    pane.setDistance(static_cast<double>(state.range(0)));
    QApplication::processEvents();
    QImage canvas(pane.size(), QImage::Format_ARGB32_Premultiplied);
    awaitBaseMap([&] { pane.render(&canvas); });
    std::vector<double> frames;
    for (auto _ : state) {
        const double start = threadMs();
        pane.render(&canvas);
        frames.push_back(threadMs() - start);
    }
    reportFrames(state, frames);
}
BENCHMARK(BM_MapPaneFrame)->Arg(4000)->Arg(40000)->Arg(400000)->Unit(benchmark::kMillisecond);

// Opening the files and decoding an area's bins, on the map's own thread, until they
// have arrived on the main queue (wall time: the work is on another thread).
void BM_DecodeBins(benchmark::State& state) {
    for (auto _ : state) {
        BaseMap map(std::make_shared<GshhgMapSource>());
        for (int round = 0; round < 2; ++round) {
            map.cells(37.2, -122.8, 38.0, -121.9, 10);
            map.drain();
            QApplication::processEvents();
        }
        benchmark::DoNotOptimize(map.cells(37.2, -122.8, 38.0, -121.9, 10));
    }
}
BENCHMARK(BM_DecodeBins)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a frame waits for while bins are decoded: asking for an area not yet at hand
// returns at once, whatever the files cost.
void BM_FrameWhileDecoding(benchmark::State& state) {
    std::vector<double> frames;
    for (auto _ : state) {
        BaseMap map(std::make_shared<GshhgMapSource>());
        const double start = threadMs();
        for (int round = 0; round < 2; ++round) {
            benchmark::DoNotOptimize(map.cells(37.2, -122.8, 38.0, -121.9, 10));
            if (round == 0) {
                map.drain();  // the resolutions
                QApplication::processEvents();
            }
        }
        frames.push_back(threadMs() - start);
        state.PauseTiming();
        map.drain();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    reportFrames(state, frames);
}
BENCHMARK(BM_FrameWhileDecoding)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MainQueue::install(std::make_shared<QtMainQueue>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    MainQueue::install(nullptr);
    return 0;
}
