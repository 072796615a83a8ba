#pragma once

#include "sys/dispatch/SerialQueue.h"
#include "tracking/CameraSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

typedef struct _GstElement GstElement;
typedef struct _GstDeviceMonitor GstDeviceMonitor;
typedef struct _GstSample GstSample;
typedef struct _GstBuffer GstBuffer;

namespace jovra {

// The camera on GStreamer: v4l2src (MJPEG or raw) converted to 1280x720 NV12 into an
// appsink that keeps only the newest frame. Control runs on the session queue,
// frames on the video queue, events go to the main queue. Cameras are found and
// followed with a device monitor from the first start on; a runtime error restarts
// the stream once, the end of the stream stops it. GStreamer's reasons for
// failures go to the log.
class WebcamCapture final : public CameraSource, public std::enable_shared_from_this<WebcamCapture> {
public:
    struct Options {
        // A pipeline description that replaces the camera (test videos, demos); it
        // must end in 1280x720 NV12 raw video. By default JOVRA_CAMERA_PIPELINE.
        std::optional<std::string> pipeline = pipelineFromEnvironment();
        // Look for cameras and follow them being plugged in and out.
        bool discoverCameras = true;
        // How long a source may take to bring its first frame (a camera opening, a
        // file prerolling) before it counts as running; an error before then is a
        // failed start.
        double startWaitSec = 3;
    };

    static std::optional<std::string> pipelineFromEnvironment();

    static std::shared_ptr<WebcamCapture> make();
    static std::shared_ptr<WebcamCapture> make(Options options);
    ~WebcamCapture() override;

    WebcamCapture(const WebcamCapture&) = delete;
    WebcamCapture& operator=(const WebcamCapture&) = delete;

    void setOnFrame(FrameHandler handler) override;
    void setOnEvent(EventHandler handler) override;
    void start() override;
    void stop() override;
    // Waits for the session queue only a short while: a start still in GStreamer's
    // set-up then gives up on its own, and no frame is handled after this returns.
    void shutdown() override;
    SerialQueue& videoQueue() override { return video_; }
    Authorization authorization() const override;

    SerialQueue& sessionQueue() { return session_; }

    // When a frame was taken, in uptime seconds: its running time on the sink's clock.
    // None when that clock is not CLOCK_MONOTONIC. Delivery keeps it no later than
    // the frame's arrival.
    static std::optional<double> takenAt(GstElement* sink, GstSample* sample, GstBuffer* buffer);

private:
    struct Camera {
        std::string path;
        std::string name;
    };
    struct Hooks;

    explicit WebcamCapture(Options options);

    // All of these run on the session queue.
    void prepare();
    void configureAndStart();
    void teardown();
    bool isRunning() const { return pipeline_ != nullptr; }
    bool awaitStart(Hooks& hooks);
    void handleRuntimeError(std::uint64_t generation, const std::string& message);
    void handleEndOfStream(std::uint64_t generation);
    void handleDeviceRemoved(const std::string& path);
    void handleDeviceAdded();
    std::optional<Camera> findCamera() const;
    bool cameraPresent(const std::string& path) const;

    void post(Event event);
    void deliver(GstElement* sink);

    const Options options_;
    std::atomic<bool> closed_{false};  // shut down: nothing starts, no frame is handled
    SerialQueue video_;
    SerialQueue session_;

    std::mutex handlerMutex_;
    std::shared_ptr<const FrameHandler> onFrame_;
    std::shared_ptr<const EventHandler> onEvent_;

    // Session queue state.
    bool prepared_ = false;
    GstDeviceMonitor* monitor_ = nullptr;
    GstElement* pipeline_ = nullptr;
    std::shared_ptr<Hooks> hooks_;  // shared with the pipeline's sink and bus
    std::uint64_t generation_ = 0;
    bool wantsRunning_ = false;
    bool restartedAfterError_ = false;
    std::optional<Camera> camera_;
};

}  // namespace jovra
