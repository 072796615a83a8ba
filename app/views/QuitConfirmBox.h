#pragma once

#include "app/QuitConfirmation.h"

#include <functional>

class QMessageBox;
class QWidget;

namespace jovra {

// The question Quit asks while flights are not saved, as a box over the main window:
// Keep Running (the default, and Escape) closes it; Quit Anyway calls `quit`.
namespace QuitConfirmBox {

// A window-modal box, deleted when closed; the caller opens it.
QMessageBox* make(const QuitConfirmation& ask, QWidget* parent, std::function<void()> quit);

}  // namespace QuitConfirmBox
}  // namespace jovra
