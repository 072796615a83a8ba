#include "app/PipelineSource.h"

#include "link/DesktopPoseSender.h"
#include "sys/dispatch/SerialQueue.h"
#include "tracking/TrackingPipeline.h"

namespace jovra {

bool PipelineSource::centerOnLatest(const std::function<bool(double acceptedAt)>& fresh) {
    // A copy taken under the pipeline's lock, which is released before the sender's is taken.
    const auto latest = pipeline_->latestAccepted();
    if (!latest || !fresh(latest->at)) return false;
    sender_->centerView(latest->pose);
    return true;
}

void PipelineSource::reset() { pipeline_->reset(videoQueue_); }

void PipelineSource::checkFrames() {
    std::weak_ptr<TrackingPipeline> weak = pipeline_;
    videoQueue_.async([weak] {
        if (auto pipeline = weak.lock()) pipeline->checkFrames();
    });
}

std::optional<std::string> PipelineSource::unavailable() { return pipeline_->unavailable(); }

}  // namespace jovra
