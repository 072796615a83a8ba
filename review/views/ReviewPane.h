#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "review/PilotReview.h"
#include "review/ReviewScreen.h"

class QVBoxLayout;

namespace jovra {

class FlightHistoryPane;

// The Flight Bar's review tab: the current review summary on one of four screens
// (summary, rating page, flight history, one flight's details), or a placeholder while no
// flight is stored. It reads no model: the bar hands it each new summary, and it passes
// the two loading functions on to the screens that load.
class ReviewPane : public QWidget {
public:
    using LoadFlight = std::function<void(const Uuid&, PilotReview::DetailsCompletion)>;
    using LoadRating = std::function<void(PilotReview::RatingCompletion)>;

    ReviewPane(PilotReview::Summary review, LoadFlight loadFlight, LoadRating loadRating, QWidget* parent = nullptr);

    // The pane on a Pilot Review: its summary now, and its two loads. Without a review (or
    // once it is gone) the pane has the empty summary and every load answers none at once.
    static ReviewPane* make(const std::weak_ptr<PilotReview>& review, QWidget* parent = nullptr);
    // Takes the review's latest summary; the Flight Bar calls it on each refresh tick.
    static void refresh(ReviewPane& pane, const std::weak_ptr<PilotReview>& review);

    // Redraws only when the summary changed; the screen stays, and a loaded rating page or
    // flight screen keeps what it loaded.
    void setReview(const PilotReview::Summary& review);
    const PilotReview::Summary& review() const { return review_; }

    const ReviewScreen& screen() const { return screen_; }
    // What is on screen now; its object name says which ("placeholder", "summary",
    // "rating", "history", "flight").
    QWidget* content() const { return content_; }

    // The screen operations of the links and rows.
    void showScreen(const ReviewScreen& screen);
    void openLastFlight(const Uuid& id) { showScreen(ReviewScreen::lastFlight(id)); }
    void openFromHistory(const Uuid& id) { showScreen(ReviewScreen::fromHistoryRow(id)); }
    void leaveFlight(bool fromHistory) { showScreen(ReviewScreen::leavingFlight(fromHistory)); }

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    enum class Shown { nothing, placeholder, summary, rating, history, flight };

    // Puts the screen (or the placeholder) in place; a screen that loads is kept unless
    // `fresh` asks for a new one.
    void present(bool fresh);
    void replace(QWidget* content, Shown shown);
    QWidget* summaryScreen();
    QWidget* ratingCard();
    QWidget* lastFlightCard(const PilotReview::Summary::LastFlight& last);

    PilotReview::Summary review_;
    LoadFlight loadFlight_;
    LoadRating loadRating_;
    ReviewScreen screen_;
    QVBoxLayout* stack_;
    QWidget* content_ = nullptr;
    Shown shown_ = Shown::nothing;
    ReviewScreen shownScreen_;
    FlightHistoryPane* history_ = nullptr;
    bool startOver_ = false;
};

}  // namespace jovra
