#pragma once

#include <optional>
#include <string>

class QMessageBox;
class QWidget;

namespace jovra {

// Help > About: the version, the licence and the project's page, all plain text
// (the page comes from the settings or the environment).
namespace AboutBox {

QMessageBox* make(const std::optional<std::string>& projectPage, QWidget* parent);

}  // namespace AboutBox
}  // namespace jovra
