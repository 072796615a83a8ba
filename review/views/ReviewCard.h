#pragma once

#include <QLabel>
#include <QWidget>

#include <string>

class QVBoxLayout;

namespace jovra {

// The rounded card that holds each block of the review pane and the history screen. It
// fills what it is offered and keeps its content at the top leading corner.
class ReviewCard : public QWidget {
public:
    explicit ReviewCard(QWidget* content = nullptr, QWidget* parent = nullptr);

    // Adds one more block under the content already in the card.
    void add(QWidget* content);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* stack_;
};

// The small upper-case caption that heads a card.
class ReviewLabel : public QLabel {
public:
    explicit ReviewLabel(const std::string& text, QWidget* parent = nullptr);
};

}  // namespace jovra
