#pragma once

#include <memory>

#include "review/PilotReview.h"

namespace jovra {

class AppModel;

// Keeps what the review says of its folder in the main window's notice line. A problem
// is logged once and stands while it lasts: a newer sentence (Center View's included)
// shows over it, and it comes back whenever nothing newer stands, so flights that cannot
// be saved never go unseen. It goes once the flights are saved, or the folder is this
// instance's to record in and write, unless another sentence has replaced it.
class StorageNotices {
public:
    // Handles problems on the review's queue and updates `model` on the main queue.
    static PilotReview::StorageProblemHandler handlerFor(std::weak_ptr<AppModel> model);
};

}  // namespace jovra
