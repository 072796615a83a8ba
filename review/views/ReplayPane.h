#pragma once

#include <QSlider>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <functional>

#include "review/ApproachReplayScene.h"
#include "review/ReplayScreenText.h"

class QLabel;
class QPushButton;

namespace jovra {

class FlightProfileChart;
class MetricCell;
class ReplayMap;
class ReplayScrubBar;

// The approach replay screen: map, readouts, the window's altitude profile and the
// playback controls, all redrawn from the scene and the clock on every clock change.
class ReplayPane : public QWidget {
public:
    // `uptime` is the monotonic clock playback runs on; tests pass their own.
    ReplayPane(ApproachReplayScene scene, std::function<void()> back, bool reduceMotion, std::function<double()> uptime,
               QWidget* parent = nullptr);
    ~ReplayPane() override;

    // Also runs when the Flight Bar is about to hide.
    void pause();
    void seek(double t);
    void togglePlayback();
    void adjustPosition(bool increment);
    // One playback tick (normally from the 100 ms timer).
    void tick();

    const ReplayClock& clock() const { return clock_; }
    ReplayMap* map() const { return map_; }
    FlightProfileChart* chart() const { return chart_; }
    QLabel* chartCaption() const { return chartCaption_; }
    QPushButton* playButton() const { return play_; }
    ReplayScrubBar* scrubBar() const { return scrub_; }

protected:
    void hideEvent(QHideEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void changed();

    ApproachReplayScene scene_;
    std::function<void()> back_;
    bool reduceMotion_;
    std::function<double()> uptime_;
    ReplayClock clock_;
    QTimer timer_;
    ReplayMap* map_;
    QWidget* readouts_;
    std::vector<ReplayScreenText::Readout> shownReadouts_;
    FlightProfileChart* chart_;
    QLabel* chartCaption_;
    QPushButton* play_;
    ReplayScrubBar* scrub_;
    std::size_t willHide_ = 0;
};

// The thin scrub bar under the replay: progress, a thumb, and click or drag to seek. For
// the keyboard and assistive technology it is the "Replay position" slider over the
// window's whole seconds: the arrow keys step from sample to sample, and a value set
// through assistive technology seeks there.
class ReplayScrubBar : public QSlider {
public:
    // `span` is the window's length in seconds.
    ReplayScrubBar(double span, std::function<void(double fraction)> seek, std::function<void(bool increment)> step,
                   QWidget* parent = nullptr);
    void setFraction(double fraction);
    double fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override {}
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void seekTo(double x);

    std::function<void(double)> seek_;
    std::function<void(bool)> step_;
    double span_;
    double fraction_ = 0;
    bool showing_ = false;  // the value follows the clock; only other changes seek
};

}  // namespace jovra
