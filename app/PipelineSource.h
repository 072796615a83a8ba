#pragma once

#include "app/AppWorkers.h"

#include <memory>

namespace jovra {

class DesktopPoseSender;
class SerialQueue;
class TrackingPipeline;

// Center View and the pipeline reset as the application model asks for them, on
// the real pipeline and pose sender.
class PipelineSource final : public PoseSource {
public:
    // `videoQueue` is the capture's frame queue; it outlives this object.
    PipelineSource(std::shared_ptr<TrackingPipeline> pipeline, std::shared_ptr<DesktopPoseSender> sender,
                   SerialQueue& videoQueue)
        : pipeline_(std::move(pipeline)), sender_(std::move(sender)), videoQueue_(videoQueue) {}

    bool centerOnLatest(const std::function<bool(double acceptedAt)>& fresh) override;
    void reset() override;
    void checkFrames() override;
    std::optional<std::string> unavailable() override;

private:
    std::shared_ptr<TrackingPipeline> pipeline_;
    std::shared_ptr<DesktopPoseSender> sender_;
    SerialQueue& videoQueue_;
};

}  // namespace jovra
