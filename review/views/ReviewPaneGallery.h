#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace jovra {

// The review tab's screens in named states from canned flights, for the gallery tool.
std::map<std::string, std::function<std::unique_ptr<QWidget>()>> reviewPaneGalleryStates();

}  // namespace jovra
