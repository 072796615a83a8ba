// One line in the simulator's log per event, prefixed so that our lines can be
// found among every other plug-in's. Call only on the simulator's thread.
#pragma once

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
