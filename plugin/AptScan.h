// The background scan of apt.dat. The scan thread makes no simulator call (the
// plug-in interface belongs to the simulator's thread): it only publishes its
// result, and the flight loop logs the outcome.
#pragma once

#include <string>

void StartAptScan(const std::string& path);
// Asks a running scan to end, waits for it, and frees the published index.
void StopAptScan();
// Logs the scan's outcome once it has ended; called every frame.
void ReportScanOutcome();
