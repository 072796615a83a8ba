#pragma once

#include "app/Updates.h"

#include <functional>

class QMessageBox;
class QUrl;
class QWidget;

namespace jovra {

// The answer to a user-initiated update check. Every text in it is plain text, and
// the feed's page is opened only by its own button, as the address it is.
namespace UpdateResultBox {

using Opener = std::function<void(const QUrl&)>;

// A box to open; `open` defaults to the desktop's web browser.
QMessageBox* make(const Updates::Result& result, QWidget* parent, Opener open = {});

inline constexpr const char* openPageTitle = "Open Download Page";

}  // namespace UpdateResultBox
}  // namespace jovra
