#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "flight/FlightRecorder.h"
#include "tests/flight/FlightScript.h"
#include "tests/flight/TempDir.h"

namespace jovra {

// A recorder on a store in a fresh temporary support folder, with a clock and ids
// that count up, remembering every flight it reports as saved.
class RecorderHarness {
public:
    TempDir temp;
    FlightStore store = FlightStore::inSupportFolder(temp.path() / "JOVRA Desktop");
    std::vector<FlightRecord> saved;
    int clockCalls = 0;
    int idCalls = 0;
    double wallSeconds = 0;
    std::unique_ptr<FlightRecorder> recorder;

    RecorderHarness() {
        std::filesystem::create_directories(store.inProgressURL.parent_path());
        restart();
    }

    // A new recorder on the same folder, as after quitting and starting again.
    FlightRecorder& restart() {
        recorder = std::make_unique<FlightRecorder>(
            store,
            [this] {
                using namespace std::chrono;
                return WallDate{sys_days{2026y / 3 / 14} + hours{9} + minutes{clockCalls++}};
            },
            [this] { return idNumber(++idCalls); });
        recorder->onFlightSaved = [this](const FlightRecord& r) { saved.push_back(r); };
        // A second of wall time passes at every look, so no checkpoint waits for it.
        recorder->wallSeconds = [this] { return wallSeconds++; };
        return *recorder;
    }

    static Uuid idNumber(int n) {
        char text[37];
        std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
        return *Uuid::parse(text);
    }

    void feed(const std::vector<FlightSample>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX) {
        for (std::size_t i = from; i < samples.size() && i < to; ++i) recorder->ingest(samples[i]);
    }
    void feed(const FlightScript& script) { feed(script.samples()); }

    std::optional<FlightRecord> checkpoint() const {
        auto loaded = store.load(store.inProgressURL);
        if (auto* r = std::get_if<FlightRecord>(&loaded)) return *r;
        return std::nullopt;
    }
};

// Index of the first sample at or after sim time t.
inline std::size_t sampleAt(const std::vector<FlightSample>& samples, double t) {
    std::size_t i = 0;
    while (i < samples.size() && *samples[i].state.simTimeSec < t) ++i;
    return i;
}

}  // namespace jovra
