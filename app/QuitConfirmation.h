#pragma once

#include <optional>
#include <string>
#include <vector>

#include "flight/FlightRecorder.h"

namespace jovra {

// What Quit asks while flights wait to be saved in the data folder (finished ones kept in
// memory, or the one in the air whose checkpoint failed): quitting would drop them, in
// the words the quit's log uses, so the user may keep the application running instead,
// with advice that fits what keeps them unsaved: room on the disk, or a folder that
// cannot be written.
struct QuitConfirmation {
    static constexpr const char* keepRunning = "Keep Running";
    static constexpr const char* quitAnyway = "Quit Anyway";

    std::string title;
    std::string message;
    std::string details;

    // Nothing when no flight waits: Quit goes ahead at once.
    static std::optional<QuitConfirmation> make(const std::vector<FlightRecorder::UnstoredFlight>& flights,
                                                const std::string& folder);

    friend bool operator==(const QuitConfirmation&, const QuitConfirmation&) = default;
};

}  // namespace jovra
