#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "scoring/FlightProfile.h"

namespace jovra {

class ChartCanvas;

// The altitude profile of one flight with its markers and gaps. The scrub time belongs to
// the owner: the chart shows what it is given and reports drags through `onScrub`
// (the time under the pointer while dragging, nothing when the drag ends). The scrub point
// glides to each new profile point in 0.12 s unless reduced motion is asked for.
class FlightProfileChart : public QWidget {
public:
    FlightProfileChart(FlightProfile profile, std::optional<double> peakLabelFt,
                       const std::string& accessibilitySummary, double scrubToleranceSec,
                       std::vector<FlightProfile::Caption> captions, QWidget* parent = nullptr);

    void setScrubT(std::optional<double> scrubT);
    void setReduceMotion(bool reduce) { reduceMotion_ = reduce; }
    std::optional<double> scrubT() const { return scrubT_; }
    void setScrubHandler(std::function<void(std::optional<double>)> onScrub);
    void setProfile(FlightProfile profile, const std::string& accessibilitySummary);
    const FlightProfile& profile() const { return profile_; }
    ChartCanvas* canvas() const { return canvas_; }

private:
    void rebuild();
    void moveShownPoint();

    FlightProfile profile_;
    std::optional<double> peakLabelFt_;
    double tolerance_;
    std::optional<double> scrubT_;
    std::function<void(std::optional<double>)> onScrub_;
    ChartCanvas* canvas_;
    bool reduceMotion_ = false;
    std::optional<FlightProfile::Point> shown_;    // the profile point the scrub marks
    std::optional<FlightProfile::Point> drawnAt_;  // where it is drawn while it glides there
    std::optional<FlightProfile::Point> glideFrom_;
    QVariantAnimation glide_;
};

}  // namespace jovra
