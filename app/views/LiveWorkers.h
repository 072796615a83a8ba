#pragma once

#include "app/AppModel.h"
#include "app/AppWorkers.h"

#include <memory>

namespace jovra {

class UserDefaults;

// The real workers behind the application model: camera capture, tracking
// pipeline, pose sender, flight feed, Pilot Review and diagnostics, with the
// callbacks that carry frames, datagrams and samples between them.
class LiveWorkers {
public:
    static std::unique_ptr<LiveWorkers> make(std::shared_ptr<UserDefaults> defaults);
    virtual ~LiveWorkers() = default;

    virtual CameraSource& camera() = 0;
    virtual PoseOutput& sender() = 0;
    virtual PoseSource& pipeline() = 0;
    // The clock, the hello timer on the Qt loop, and the drains for shutdown.
    virtual AppHooks hooks() = 0;
    // Capture events and pipeline snapshots go to the model on the main queue.
    virtual void deliverTo(std::weak_ptr<AppModel> model) = 0;
};

}  // namespace jovra
