#pragma once

#include <QWidget>

#include <optional>
#include <string>

class QLabel;

namespace jovra {

// One line: a text, then the support address as a mail link. Without a usable
// mail link the address is plain text; without an address the line stays empty
// and reports isAvailable() false, so its owner can leave it out.
class SupportEmailLine : public QWidget {
public:
    SupportEmailLine(const QString& prefix, const std::string& address, const std::optional<std::string>& mailURL,
                     QWidget* parent = nullptr);

    bool isAvailable() const { return available_; }
    QLabel* label() const { return label_; }

private:
    bool available_;
    QLabel* label_;
};

}  // namespace jovra
