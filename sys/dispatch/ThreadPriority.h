#pragma once

#include <string>

namespace jovra {

// How urgent a queue's work is, from background bookkeeping to per-frame output.
enum class QueuePriority { utility, normal, userInitiated, userInteractive };

// Names the calling thread (the kernel keeps 15 bytes, so a dotted queue label
// contributes its last component) and asks for its priority. Raising priority
// needs privileges most users lack; a refusal is ignored.
void configureCurrentThread(const std::string& name, QueuePriority priority);

// The name configureCurrentThread gives a thread for a queue label.
std::string threadNameFor(const std::string& label);

}  // namespace jovra
