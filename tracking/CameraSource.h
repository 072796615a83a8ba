#pragma once

#include "tracking/FaceRegions.h"

#include <functional>
#include <string>

namespace jovra {

class SerialQueue;

// One camera frame as the capture hands it over: the Y plane of a 1280x720 NV12
// image, valid only during the call, and when it was taken (uptime seconds).
struct CameraFrame {
    GrayImage luma;
    double presentationTime = 0;
};

// What the application needs of a camera: start, stop, frames on the video queue
// and events on the main queue.
class CameraSource {
public:
    struct Event {
        enum class Kind { running, failed, noCamera, disconnected };
        Kind kind = Kind::noCamera;
        std::string text;  // the camera's name (running) or a message (failed)
        bool operator==(const Event&) const = default;
    };

    enum class Authorization { authorized, denied };

    using FrameHandler = std::function<void(const CameraFrame&)>;
    using EventHandler = std::function<void(const Event&)>;

    virtual ~CameraSource() = default;

    // Set before start(). Frames arrive on videoQueue(), one at a time; frames
    // that come in while one is being handled are dropped, never queued.
    virtual void setOnFrame(FrameHandler handler) = 0;
    // Events are posted to the main queue.
    virtual void setOnEvent(EventHandler handler) = 0;

    virtual void start() = 0;
    virtual void stop() = 0;
    // Stops and returns once no frame is being handled.
    virtual void shutdown() = 0;

    virtual SerialQueue& videoQueue() = 0;
    virtual Authorization authorization() const = 0;
};

}  // namespace jovra
