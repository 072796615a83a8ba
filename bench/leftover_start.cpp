// What leftover writes cost the review's start: ten cut-off writes of a flight in the
// flights folder (or as many as --leftovers says), as a crash or a kill leaves them, and
// the time from the review's creation until its queue has salvaged them and read the
// stored flights, with the peak memory and what stays resident once it has. With --stop,
// Quit is asked 0.2 s into that start and the time until the queue has drained tells how
// long Quit waits for it. With --salvage, the recorder's salvage runs alone, without the
// review or its reading of the stored flights. The application fixes glibc's mmap
// threshold; run with MALLOC_MMAP_THRESHOLD_=4194304 to measure as it allocates.
//
//   build/bench/leftover_start 215000          (points a leftover; the recorder writes at most 74,000)
//   build/bench/leftover_start 74000 --stop
//   build/bench/leftover_start 70000 --leftovers 1 --salvage

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "flight/FlightRecordJson.h"
#include "flight/FlightRecorder.h"
#include "review/PilotReview.h"
#include "sys/dispatch/MainQueue.h"

using namespace jovra;

namespace {

// A leftover of `points` seconds, named as an interrupted write of flight `n` names it.
void writeLeftover(const FlightStore& store, int n, int points) {
    FlightRecord r;
    char id[37];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
    r.id = *Uuid::parse(id);
    for (int i = 0; i < points; ++i) {
        TrackSample p;
        p.simTimeSec = i + 0.123456789;
        p.lat = 48.353782653808594 + i * 1e-7;
        p.lon = 11.786083221435547 - i * 1e-7;
        p.altFt = 1487.25 + i;
        p.aglFt = 1000.125 + i;
        p.iasKt = 61.5;
        p.gsKt = 59.75;
        p.vsFpm = -180.125;
        p.hdgMagDeg = 262.5;
        p.trackTrueDeg = 263.25;
        r.track.push_back(p);
    }
    std::ofstream(store.directory / ("." + r.id.text() + ".json.tmp-lftvr" + char('0' + n))) << encodeFlightRecord(r);
}

// A figure of /proc/self/status, such as "VmHWM:", in kB.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int points = argc > 1 ? std::atoi(argv[1]) : 0;
    bool stop = false;
    bool salvageAlone = false;
    int leftovers = 10;
    bool understood = points > 0;
    for (int i = 2; i < argc && understood; ++i) {
        if (std::strcmp(argv[i], "--stop") == 0)
            stop = true;
        else if (std::strcmp(argv[i], "--salvage") == 0)
            salvageAlone = true;
        else if (std::strcmp(argv[i], "--leftovers") == 0 && i + 1 < argc)
            leftovers = std::atoi(argv[++i]);
        else
            understood = false;
    }
    // Names end in one digit: at most ten.
    if (!understood || leftovers < 1 || leftovers > 10 || (stop && salvageAlone)) {
        std::fprintf(stderr, "usage: leftover_start <points a leftover> [--stop | --salvage] [--leftovers 1-10]\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "jovra-leftover-start";
    std::filesystem::remove_all(folder);
    const FlightStore store = FlightStore::inSupportFolder(folder);
    std::filesystem::create_directories(store.directory);
    for (int n = 0; n < leftovers; ++n) writeLeftover(store, n, points);
    const auto size =
        std::filesystem::file_size(store.directory / ".00000000-0000-4000-8000-000000000000.json.tmp-lftvr0");

    // The peak from here on: the leftovers' making is not the start's.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long beforeKb = statusKb("VmRSS:");

    const auto t0 = std::chrono::steady_clock::now();
    const auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
    if (salvageAlone) {
        FlightRecorder recorder(
            store, [] { return WallDate{}; }, FlightRecorder::defaultMakeID);
        long long stored = 0;
        recorder.onFlightSaved = [&stored](const FlightRecord&) { ++stored; };
        recorder.recoverInProgressFlight();
        const double done = since();
        std::printf("%d leftovers of %d points (%.1f MB each): salvaged alone in %.2f s", leftovers, points, size / 1e6,
                    done);
        std::printf("; resident %ld MB before, %ld MB at the peak, %ld MB after; flights stored %lld\n",
                    beforeKb / 1024, statusKb("VmHWM:") / 1024, statusKb("VmRSS:") / 1024, stored);
        std::filesystem::remove_all(folder);
        return 0;
    }
    MainQueue::install(std::make_shared<ManualMainQueue>());
    auto review = PilotReview::create(folder);
    double asked = 0;
    if (stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        asked = since();
        review->stopReading();
    }
    review->drain();
    const double drained = since();
    const long peakKb = statusKb("VmHWM:");
    const long keptKb = statusKb("VmRSS:");
    std::printf("%d leftovers of %d points (%.1f MB each): drained %.2f s after the start", leftovers, points,
                size / 1e6, drained);
    if (stop) std::printf(" (Quit asked at %.2f s, so it waited %.2f s)", asked, drained - asked);
    std::printf("; resident %ld MB before, %ld MB at the peak, %ld MB once drained; flights stored %lld\n",
                beforeKb / 1024, peakKb / 1024, keptKb / 1024, static_cast<long long>(review->current().flightCount));
    review.reset();
    MainQueue::install(nullptr);
    std::filesystem::remove_all(folder);
    return 0;
}
