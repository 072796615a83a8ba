#pragma once

#include <QWidget>

#include <string>

#include "review/views/ElidedLabel.h"

class QLabel;
class QVBoxLayout;

namespace jovra {

// A titled card of the details screen with an optional one-line caption at the header's
// trailing edge. It fills what it is offered with its content at the top.
class DetailCard : public QWidget {
public:
    DetailCard(const std::string& title, const std::string& caption, QWidget* content, QWidget* parent = nullptr);

    ElidedLabel* captionLabel() const { return caption_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ElidedLabel* caption_ = nullptr;
};

}  // namespace jovra
