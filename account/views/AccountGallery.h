#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace jovra {

// The account sheet and the feedback window in named states, for the gallery
// tool. Their model answers from canned replies and never reaches a network.
const std::map<std::string, std::function<std::unique_ptr<QWidget>()>>& accountGalleryStates();

}  // namespace jovra
