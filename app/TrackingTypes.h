#pragma once

#include <string>

namespace jovra {

// Face state reported by the tracking pipeline.
enum class FaceState { searching, tracking, lost };

// Link state to the simulator plug-in reported by the pose sender.
enum class LinkState { idle, waiting, connected, notResponding, updateRequired };

// What the main window shows about the camera. `name` is the camera's display
// name for `live`, the capture's message for `failed`, empty otherwise.
struct CameraStatus {
    enum class Kind { live, failed, off, starting, denied, noCamera, disconnected };
    Kind kind = Kind::off;
    std::string text;

    static CameraStatus live(std::string name) { return {Kind::live, std::move(name)}; }
    static CameraStatus failed(std::string message) { return {Kind::failed, std::move(message)}; }
    static CameraStatus of(Kind kind) { return {kind, {}}; }

    bool operator==(const CameraStatus&) const = default;
};

}  // namespace jovra
