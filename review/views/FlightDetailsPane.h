#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "flight/Uuid.h"
#include "review/FlightDetails.h"

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace jovra {

class DetailCard;
class ElidedLabel;
class FlightProfileChart;
class ReplayPane;

// One recorded flight's review screen: loads the flight's details once, then shows the
// route, profile, metrics, scores, ledger, debrief and footer in one scroll, or the
// approach replay in its place while that is open.
class FlightDetailsPane : public QWidget {
public:
    using Details = PilotReview::FlightDetails;
    using Load = std::function<void(Uuid, std::function<void(std::optional<Details>)>)>;

    // `backTitle` is "HISTORY" when opened from the flight history, else "REVIEW". `load`
    // calls its completion once, on the main thread.
    FlightDetailsPane(Uuid id, std::string backTitle, Load load, std::function<void()> back, QWidget* parent = nullptr);
    ~FlightDetailsPane() override;

    // Screens for the same flight and back title are the same screen: a new review
    // summary keeps the one open, another flight gets a fresh one.
    bool sameScreen(const Uuid& id, const std::string& backTitle) const { return id == id_ && backTitle == backTitle_; }
    const Uuid& id() const { return id_; }
    const std::string& backTitle() const { return backTitle_; }

    const std::optional<Details>& details() const { return details_; }
    bool unreadable() const { return unreadable_; }
    std::optional<double> scrubT() const { return scrubT_; }
    bool showingWhy() const { return showingWhy_; }
    bool showingEvidence() const { return showingEvidence_; }

    void setScrubT(std::optional<double> t);
    // Asks for the details unless they are held.
    void loadIfNeeded();
    // Opens the approach replay; nothing happens when none can be built.
    void startReplay();
    void closeReplay();
    ReplayPane* replay() const { return replay_; }

    QLabel* message() const { return message_; }
    ElidedLabel* aircraftLabel() const { return aircraft_; }
    QScrollArea* scroll() const { return scroll_; }
    DetailCard* profileCard() const { return profileCard_; }
    FlightProfileChart* profileChart() const { return chart_; }

    // The replay's and chart's reduced-motion setting (the desktop's when the pane
    // is made) and the clock it plays on (tests give their own).
    void setReduceMotion(bool reduce) { reduceMotion_ = reduce; }
    void setUptime(std::function<double()> uptime) { uptime_ = std::move(uptime); }

protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void received(std::optional<Details> details);
    void showContent();
    QWidget* buildContent();
    QWidget* routeHeader();
    QWidget* buildProfileCard();

    Uuid id_;
    std::string backTitle_;
    Load load_;
    std::function<void()> back_;

    std::optional<Details> details_;
    bool unreadable_ = false;
    std::optional<double> scrubT_;
    bool showingWhy_ = false;
    bool showingEvidence_ = false;
    bool reduceMotion_ = false;
    std::function<double()> uptime_;

    QStackedLayout* screens_;
    QWidget* frame_;
    ElidedLabel* aircraft_;
    QWidget* body_;
    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    DetailCard* profileCard_ = nullptr;
    FlightProfileChart* chart_ = nullptr;
    ReplayPane* replay_ = nullptr;
};

}  // namespace jovra
