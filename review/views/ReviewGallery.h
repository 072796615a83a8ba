#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace jovra {

// The review screens in named states from canned values, for the gallery tool.
const std::map<std::string, std::function<std::unique_ptr<QWidget>()>>& reviewGalleryStates();

}  // namespace jovra
