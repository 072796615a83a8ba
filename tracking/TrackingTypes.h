#pragma once

#include "link/DesktopPoseSender.h"
#include "tracking/TrackingPipeline.h"

#include <string>

namespace jovra {

// Face state reported by the tracking pipeline.
using FaceState = TrackingPipeline::Face;

// Link state to the simulator plug-in, as the pose sender reports it.
using LinkState = DesktopPoseSender::Link;

// What the main window shows about the camera. `name` is the camera's display
// name for `live`, the capture's message for `failed`, empty otherwise.
struct CameraStatus {
    enum class Kind { live, failed, off, starting, denied, noCamera, disconnected };
    Kind kind = Kind::off;
    std::string text;

    static CameraStatus live(std::string name) { return {Kind::live, std::move(name)}; }
    static CameraStatus failed(std::string message) { return {Kind::failed, std::move(message)}; }
    static CameraStatus of(Kind kind) { return {kind, {}}; }

    // The camera has failed, is missing or was unplugged while tracking runs: no
    // frame comes, so no face can be looked for or centred on.
    bool isDown() const { return kind == Kind::failed || kind == Kind::noCamera || kind == Kind::disconnected; }

    bool operator==(const CameraStatus&) const = default;
};

}  // namespace jovra
