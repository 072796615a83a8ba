#include "tracking/TrackingPipeline.h"

#include "sys/dispatch/SerialQueue.h"

#include <algorithm>

namespace jovra {

namespace {
// A 70° horizontal field of view: tan 35°.
constexpr double kTanHalfFieldOfView = 0.7002075382097097;
constexpr double kTrackingHoldSeconds = 0.6;
constexpr double kSnapshotInterval = 0.1;
constexpr double kFrameRateWindow = 1.0;
// A gap this long between frames means the source has stalled.
constexpr double kStallSeconds = 0.5;
}  // namespace

TrackingPipeline::Output TrackingPipeline::Output::of(std::shared_ptr<DesktopPoseSender> sender) {
    Output o;
    o.submit = [sender](const HeadPose& pose, bool tracked, double now) { return sender->submit(pose, tracked, now); };
    o.link = [sender](double now) { return sender->link(now); };
    o.endToEndMs = [sender] { return sender->endToEndMs(); };
    o.blend = [sender]() -> std::optional<float> {
        if (const auto status = sender->lastStatus()) return status->blend;
        return std::nullopt;
    };
    return o;
}

TrackingPipeline::TrackingPipeline(Output output, std::shared_ptr<Diagnostics> diagnostics,
                                   std::shared_ptr<FaceRegions> regions, Clock clock)
    : output_(std::move(output)),
      diagnostics_(std::move(diagnostics)),
      detector_(std::move(regions)),
      clock_(std::move(clock)) {}

void TrackingPipeline::process(const CameraFrame& frame) {
    // Camera frames are stamped on the same monotonic clock.
    const double now = clock_();
    const double frameAgeMs = (now - frame.presentationTime) * 1000.0;

    const std::optional<FaceMeasurement> measurement = detector_.detect(frame.luma);
    std::optional<HeadPose> raw;
    std::optional<SampleGate::Verdict> verdict;
    double fit = NAN;
    if (!measurement) {
        // Without a face the next solve must not start from a pose that is gone.
        solver_.reset();
    } else {
        const double width = measurement->imageWidth, height = measurement->imageHeight;
        const double f = width * 0.5 / kTanHalfFieldOfView;
        const auto solution = solver_.solve(measurement->points, f, width * 0.5, height * 0.5);
        if (!solution) detector_.refind();
        if (solution) {
            raw = HeadPose::fromSolution(*solution);
            fit = solution->error / std::max(1.0, measurement->outerEyeSpan);
            verdict = gate_.evaluate(*raw, fit, measurement->landmarkConfidence, now);
            // A fit the gate finds bad or impossible is not followed into the next frame.
            if (verdict == SampleGate::Verdict::rejectFit || verdict == SampleGate::Verdict::rejectInvalid)
                detector_.refind();
            if (verdict == SampleGate::Verdict::accept) {
                lastAccepted_ = Accepted{*raw, now};
                everTracked_ = true;
                std::lock_guard guard(lock_);
                latestAccepted_ = lastAccepted_;
            }
        }
    }

    const bool accepted = verdict == SampleGate::Verdict::accept;
    const HeadPose submitted = accepted ? *raw : lastAccepted_ ? lastAccepted_->pose : HeadPose{};
    const std::optional<PosePacket::Fields> sent = output_.submit(submitted, accepted, now);
    const double procMs = (clock_() - now) * 1000.0;

    frameTimes_.push_back(now);
    const Face face = faceAt(now);

    float confidence = 0;
    if (accepted) {
        const double quality = std::clamp(1.0 - fit / gate_.limits().maxFitError, 0.0, 1.0);
        confidence = float(std::clamp(double(measurement->landmarkConfidence), 0.0, 1.0) * quality);
    }

    if (diagnostics_) {
        Diagnostics::FrameRow row;
        row.t = now;
        row.frameAgeMs = frameAgeMs;
        row.procMs = procMs;
        row.measured = measurement.has_value();
        if (measurement) {
            row.detectMs = measurement->detectionMs;
            row.landmarksMs = measurement->landmarksMs;
            row.landmarkConfidence = measurement->landmarkConfidence;
            row.visionYaw = measurement->visionYaw;
            row.visionPitch = measurement->visionPitch;
            row.visionRoll = measurement->visionRoll;
        }
        row.verdict = verdict;
        row.fit = fit;
        row.raw = raw;
        row.sent = sent;
        // Each of these takes the sender's lock; ours is not held.
        row.link = output_.link(now);
        row.endToEndMs = output_.endToEndMs();
        row.blend = output_.blend();
        diagnostics_->logFrame(row);
    }

    publish(Snapshot{face, confidence, framesPerSecond(now), output_.link(now), detector_.unavailable()}, now);
}

void TrackingPipeline::checkFrames() {
    if (frameTimes_.empty()) return;
    const double now = clock_();
    if (now - frameTimes_.back() < kStallSeconds) return;
    // The same rules as between two frames: the rate counts the frames of the last
    // second, the face is lost once the last accepted pose is too old.
    const Snapshot snapshot{faceAt(now), 0, framesPerSecond(now), output_.link(now), detector_.unavailable()};
    publish(snapshot, now);
}

TrackingPipeline::Face TrackingPipeline::faceAt(double now) const {
    if (lastAccepted_ && now - lastAccepted_->at <= kTrackingHoldSeconds) return Face::tracking;
    return everTracked_ ? Face::lost : Face::searching;
}

double TrackingPipeline::framesPerSecond(double now) {
    while (!frameTimes_.empty() && now - frameTimes_.front() > kFrameRateWindow) frameTimes_.pop_front();
    if (frameTimes_.size() < 2) return 0.0;
    return double(frameTimes_.size() - 1) / std::max(0.001, now - frameTimes_.front());
}

void TrackingPipeline::publish(const Snapshot& snapshot, double now) {
    if (now - lastPublish_ < kSnapshotInterval) return;
    lastPublish_ = now;
    if (onSnapshot) onSnapshot(snapshot);
}

void TrackingPipeline::reset(SerialQueue& videoQueue) {
    std::weak_ptr<TrackingPipeline> weak = weak_from_this();
    videoQueue.async([weak] {
        if (auto self = weak.lock()) self->resetNow();
    });
}

void TrackingPipeline::resetNow() {
    solver_.reset();
    gate_.reset();
    lastAccepted_.reset();
    frameTimes_.clear();
    std::lock_guard guard(lock_);
    latestAccepted_.reset();
}

std::optional<TrackingPipeline::Accepted> TrackingPipeline::latestAccepted() const {
    std::lock_guard guard(lock_);
    return latestAccepted_;
}

}  // namespace jovra
