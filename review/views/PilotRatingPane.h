#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "review/PilotReview.h"
#include "scoring/PilotRatingOverview.h"

class QLabel;
class QVBoxLayout;

namespace jovra {

// The rating page: asks for the rating overview when it comes on screen, reads
// "Reading your flights…" until the answer arrives, then explains the rating (or says
// there is none yet) in a column of cards.
class PilotRatingPane : public QWidget {
public:
    using Load = std::function<void(PilotReview::RatingCompletion)>;

    PilotRatingPane(Load load, std::function<void()> back, QWidget* parent = nullptr);

    bool loaded() const { return loaded_; }
    const std::optional<PilotRatingOverview>& overview() const { return overview_; }
    QString countText() const;
    // The body below the header: the reading text, or the scroll view of cards.
    QWidget* body() const { return body_; }

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void receive(std::optional<PilotRatingOverview> overview);
    void present();
    QWidget* cards();

    Load load_;
    std::function<void()> back_;
    std::optional<PilotRatingOverview> overview_;
    bool loaded_ = false;

    QVBoxLayout* frame_;
    QLabel* count_;
    QWidget* body_ = nullptr;
};

}  // namespace jovra
