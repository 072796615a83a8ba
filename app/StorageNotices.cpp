#include "app/StorageNotices.h"

#include <cstdio>
#include <string>

#include "app/AppModel.h"
#include "sys/dispatch/MainQueue.h"
#include "sys/text/EscapedControls.h"

namespace jovra {

PilotReview::StorageProblemHandler StorageNotices::handlerFor(std::weak_ptr<AppModel> model) {
    return [model, shown = std::make_shared<std::string>()](const PilotReview::StorageProblem& problem) {
        using Kind = PilotReview::StorageProblem::Kind;
        const std::string folder = problem.folder.string();
        if (problem.kind == Kind::saved || problem.kind == Kind::tookOver) {
            if (problem.kind == Kind::saved)
                std::fprintf(stderr, "JOVRA Desktop: flights are saved again in %s\n", escapedControls(folder).c_str());
            MainQueue::post([model, shown] {
                if (auto m = model.lock()) m->withdrawNotice(*shown);
            });
            return;
        }
        std::string text = problem.kind == Kind::folderInUse ? AppModel::folderInUseNotice(folder)
                           : problem.kind == Kind::cannotCheckpoint
                               ? AppModel::flightsInTheAirNotKeptNotice(folder, problem.error)
                               : AppModel::flightsNotSavedNotice(folder, problem.error);
        std::fprintf(stderr, "JOVRA Desktop: %s\n", escapedControls(text).c_str());
        MainQueue::post([model, shown, text = std::move(text)]() mutable {
            *shown = text;
            if (auto m = model.lock()) m->showStandingNotice(std::move(text));
        });
    };
}

}  // namespace jovra
