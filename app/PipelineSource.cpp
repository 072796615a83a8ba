#include "app/PipelineSource.h"

#include "link/DesktopPoseSender.h"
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

std::optional<std::string> PipelineSource::unavailable() { return pipeline_->unavailable(); }

}  // namespace jovra
