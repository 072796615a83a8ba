// What the plug-in tells the application: status and flight state every frame,
// nearby airports every second, weather every two, aircraft identity every five,
// and one airport's details when asked.
#pragma once

#include <cstddef>

#include "AptIndex.h"

void SendReports(float dt);
void SendAirportDetail(const apt::Index& index, std::size_t airport);

// Report timers run as accumulators so that a slow frame does not lose time. A
// frame longer than a period fires once, not once a frame until caught up, and
// keeps the timer's phase.
bool AdvanceReportTimer(float& timer, float dt, float period);
