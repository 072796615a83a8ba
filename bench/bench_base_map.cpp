// The cost of one frame of the Flight Bar's map base: the offline base map drawn into
// the map pane's size, at the distances a pilot zooms through, with its bins decoded
// (the first frame of an area pays that once, see BM_DecodeBins).
//   build/bench/bench_base_map --benchmark_min_time=2
#include "flightbar/MapProjection.h"
#include "flightbar/views/BaseMapPainter.h"
#include "platform/mapdata/GshhgMapSource.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace jovra;

// The expanded bar's map pane, on final for San Francisco's 28R.
constexpr double kWidth = 616, kHeight = 282;
const MapCamera kCamera{37.6052, -122.3378, 4000, 298};

void BM_BaseMapFrame(benchmark::State& state) {
    BaseMapPainter painter(BaseMapPainter::installed());
    QImage canvas(static_cast<int>(kWidth), static_cast<int>(kHeight), QImage::Format_ARGB32_Premultiplied);
    MapCamera camera = kCamera;
    camera.distance = static_cast<double>(state.range(0));
    const MapProjection projection(camera, kWidth, kHeight);
    {
        QPainter warm(&canvas);  // decode once, as the first frame of an area does
        painter.paint(warm, projection, kWidth, kHeight);
    }
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            QPainter p(&canvas);
            p.setRenderHint(QPainter::Antialiasing);
            painter.paint(p, projection, kWidth, kHeight);
        }
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Every frame counts: the median and the 99th percentile of single frames.
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
}
BENCHMARK(BM_BaseMapFrame)->Arg(4000)->Arg(40000)->Arg(400000)->Unit(benchmark::kMillisecond);

void BM_DecodeBins(benchmark::State& state) {
    for (auto _ : state) {
        BaseMap map(std::make_shared<GshhgMapSource>());
        benchmark::DoNotOptimize(map.cells(37.2, -122.8, 38.0, -121.9, 10));
    }
}
BENCHMARK(BM_DecodeBins)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
