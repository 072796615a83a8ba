#pragma once

#include "app/AppModel.h"
#include "app/AppWorkers.h"

#include <memory>

namespace jovra {

class FeedSources;
class PilotReview;
class UserDefaults;

// The real workers behind the application model: camera capture, tracking
// pipeline, pose sender, flight feed, Pilot Review and diagnostics, with the
// callbacks that carry frames, datagrams and samples between them.
class LiveWorkers {
public:
    // Diagnostics are read from `defaults` (none without them).
    static std::unique_ptr<LiveWorkers> make(std::shared_ptr<UserDefaults> defaults);
    virtual ~LiveWorkers() = default;

    virtual CameraSource& camera() = 0;
    virtual PoseOutput& sender() = 0;
    virtual PoseSource& pipeline() = 0;
    // The clock, the hello timer on the Qt loop, and the drains for shutdown.
    virtual AppHooks hooks() = 0;
    // Capture events and pipeline snapshots go to the model on the main queue.
    virtual void deliverTo(std::weak_ptr<AppModel> model) = 0;

    // What the Flight Bar reads of the feed and the review, and its airport queries.
    virtual FeedSources& barSources() = 0;
    // None when the data folder could not be named: flights are then not recorded.
    virtual std::shared_ptr<PilotReview> review() = 0;
};

}  // namespace jovra
