#pragma once

#include "tracking/TrackingTypes.h"

#include <optional>
#include <string>

namespace jovra {

// The published values of the application model, as one plain value so views,
// the menu and the gallery tool can be given any state to draw.
struct AppState {
    CameraStatus camera;
    FaceState face = FaceState::searching;
    float confidence = 0;
    double framesPerSecond = 0;
    LinkState link = LinkState::idle;
    bool isRunning = false;
    bool isCentered = false;
    bool isPaused = false;
    std::optional<std::string> notice;
    double sensitivity = 1.0;
    bool leanEnabled = true;
    bool keepOnTop = false;
};

}  // namespace jovra
