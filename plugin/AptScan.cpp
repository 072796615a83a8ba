#include "AptScan.h"

#include <memory>

#include "Log.h"
#include "PluginState.h"

namespace {

std::atomic<bool> gAptCancel{false};
std::string gAptPath;           // written before the thread starts, read-only while it runs
bool gAptOutcomeLogged = true;  // nothing to report until a scan starts

void ScanThread() {
    try {
        auto index = std::make_unique<apt::Index>();
        const bool read = index->read(gAptPath.c_str(), &gAptCancel);
        if (read && !gAptCancel.load() && !index->airports.empty()) gApt.store(index.release());
    } catch (...) {
        // Out of memory while indexing: the plug-in runs on without airports.
    }
    gAptDone.store(true);
}

}  // namespace

void StartAptScan(const std::string& path) {
    gAptPath = path;
    gAptCancel.store(false);
    gAptDone.store(false);
    gAptOutcomeLogged = false;
    try {
        gAptThread = std::thread(ScanThread);
    } catch (...) {
        gAptDone.store(true);
    }
}

void StopAptScan() {
    gAptCancel.store(true);
    if (gAptThread.joinable()) gAptThread.join();
    delete gApt.exchange(nullptr);
    gAptOutcomeLogged = true;
}

void ReportScanOutcome() {
    if (gAptOutcomeLogged || !gAptDone.load()) return;
    gAptOutcomeLogged = true;
    if (const apt::Index* index = gApt.load()) {
        Log("apt.dat indexed: %zu airports, %zu runways", index->airports.size(), index->runways.size());
    } else {
        Log("apt.dat not read from %s — airports unavailable", gAptPath.c_str());
    }
}
