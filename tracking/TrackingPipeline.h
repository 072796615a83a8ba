#pragma once

#include "link/DesktopPoseSender.h"
#include "tracking/CameraSource.h"
#include "tracking/Diagnostics.h"
#include "tracking/FaceLandmarkDetector.h"
#include "tracking/HeadPose.h"
#include "tracking/HeadPoseSolver.h"
#include "tracking/SampleGate.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace jovra {

class SerialQueue;

// The per-frame chain on the video queue: landmarks, pose solve, sample gate and
// submission to the pose sender. Keeps the face state, a confidence and the frame
// rate, logs one diagnostics row per frame, and publishes a snapshot at most ten
// times a second. The latest accepted pose is kept under a lock for Center View.
class TrackingPipeline : public std::enable_shared_from_this<TrackingPipeline> {
public:
    enum class Face { searching, tracking, lost };

    struct Snapshot {
        Face face = Face::searching;
        float confidence = 0;  // 0...1
        double framesPerSecond = 0;
        DesktopPoseSender::Link link = DesktopPoseSender::Link::idle;
        // Why no face can ever be found (the landmark model is missing), for the user.
        std::optional<std::string> unavailable;
        bool operator==(const Snapshot&) const = default;
    };

    struct Accepted {
        HeadPose pose;
        double at = 0;
    };

    using Clock = std::function<double()>;

    // What the pipeline asks of the pose sender; each call takes the sender's own lock.
    struct Output {
        std::function<std::optional<PosePacket::Fields>(const HeadPose&, bool tracked, double now)> submit;
        std::function<DesktopPoseSender::Link(double now)> link;
        std::function<std::optional<double>()> endToEndMs;
        std::function<std::optional<float>()> blend;  // of the last status, when one is held

        static Output of(std::shared_ptr<DesktopPoseSender> sender);
    };

    // `clock` gives the uptime in seconds, the clock of camera frame times.
    TrackingPipeline(Output output, std::shared_ptr<Diagnostics> diagnostics, std::shared_ptr<FaceRegions> regions,
                     Clock clock);

    // Set before frames arrive; called on the video queue.
    std::function<void(const Snapshot&)> onSnapshot;

    // One camera frame; on the video queue only.
    void process(const CameraFrame& frame);

    // Called now and then on the video queue: once frames have stopped coming, the
    // snapshot follows the clock, so the rate falls to 0 and the face goes lost.
    void checkFrames();

    // Clears the warm start, the gate, the last accepted pose and the frame times
    // between two frames on `videoQueue`. The face then reads lost, not searching,
    // once a pose had been accepted.
    void reset(SerialQueue& videoQueue);
    void resetNow();

    // Why tracking cannot work at all, for the user; none while it can (or may yet).
    std::optional<std::string> unavailable() const { return detector_.unavailable(); }

    // For Center View, from any thread.
    std::optional<Accepted> latestAccepted() const;

private:
    Face faceAt(double now) const;
    // Over the frames of the last second; drops the older ones.
    double framesPerSecond(double now);
    // At most one every kSnapshotInterval.
    void publish(const Snapshot& snapshot, double now);

    Output output_;
    std::shared_ptr<Diagnostics> diagnostics_;
    FaceLandmarkDetector detector_;
    HeadPoseSolver solver_;
    SampleGate gate_;
    Clock clock_;
    std::optional<Accepted> lastAccepted_;
    bool everTracked_ = false;
    std::deque<double> frameTimes_;
    double lastPublish_ = 0;

    mutable std::mutex lock_;  // guards latestAccepted_ only
    std::optional<Accepted> latestAccepted_;
};

}  // namespace jovra
