#pragma once

#include <functional>
#include <optional>
#include <string>

namespace jovra {

// The workers the application model drives, each as the model sees it (the
// camera is the tracking side's CameraSource). The application wraps the real
// pose sender and pipeline in these; tests give fakes.

class PoseOutput {
public:
    virtual ~PoseOutput() = default;
    virtual bool open() = 0;
    virtual bool isOpen() = 0;
    virtual void close() = 0;
    virtual void startOutput() = 0;
    virtual void stopOutput() = 0;
    virtual void resetOutput() = 0;
    // Each of these takes the sender's lock for its own write.
    virtual void setSensitivity(float gain) = 0;
    virtual void setTranslationOn(bool on) = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void sendHello() = 0;
};

class PoseSource {
public:
    virtual ~PoseSource() = default;
    // Reads the latest pose the sample gate accepted, under the pipeline's lock.
    // When there is one and `fresh(acceptedAtUptime)` is true, releases that lock
    // and only then, under the sender's lock, makes the pose the sender's neutral
    // pose and resets its filters. Returns whether it did.
    virtual bool centerOnLatest(const std::function<bool(double acceptedAt)>& fresh) = 0;
    // Clears the pipeline's state asynchronously on the video queue.
    virtual void reset() = 0;
    // Asks the pipeline, on the video queue, to follow the clock when frames have stopped.
    virtual void checkFrames() = 0;
    // Why tracking cannot work at all (a missing landmark model), as the notice to
    // show; none while it can or may yet.
    virtual std::optional<std::string> unavailable() = 0;
};

// The rest of what the model needs, as plain hooks; an empty hook means "none".
struct AppHooks {
    std::function<double()> uptime;
    // Starts a repeating main-thread timer; returns what cancels it.
    std::function<std::function<void()>(double intervalSec, std::function<void()> tick)> startTimer;
    std::function<bool(double now)> shouldSayHello;
    std::function<void()> drainFeed;
    std::function<void()> drainReview;       // empty without a Pilot Review
    std::function<void()> closeDiagnostics;  // empty without diagnostics
};

}  // namespace jovra
