#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace jovra {

// The review screens in named states, from the gallery's recorded flights, for the gallery tool.
const std::map<std::string, std::function<std::unique_ptr<QWidget>()>>& reviewGalleryStates();

// A page in the dark background colour, for a state to sit on.
std::unique_ptr<QWidget> reviewGalleryBackdrop(int width, int height);

}  // namespace jovra
