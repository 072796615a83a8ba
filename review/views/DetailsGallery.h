#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace jovra {

// The flight details screen and its replay in named states, from the gallery's recorded flights.
const std::map<std::string, std::function<std::unique_ptr<QWidget>()>>& detailsGalleryStates();

}  // namespace jovra
