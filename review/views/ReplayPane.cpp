/*
 * Runs a replay from a single clock and shows its state in a map, text readouts, a chart and a
 * scrub bar. Buttons, drags, keys and the timer all go through the pane's methods, which alter the
 * clock through ReplayPlayback and then call changed(). That method starts or stops the timer and
 * pushes the new state into every child; the children never set their own position. The scrub bar
 * reports what the user did through callbacks and gets its fraction back by the same route, with a
 * flag that stops this from counting as a new seek.
 */
#include "review/views/ReplayPane.h"

#include <QBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "flightbar/FlightBarWillHide.h"
#include "review/ReplayPlayback.h"
#include "review/ReplayScreenText.h"
#include "review/views/ElidedLabel.h"
#include "review/views/FlightProfileChart.h"
#include "review/views/MetricCell.h"
#include "review/views/ReplayMap.h"
#include "review/views/ReviewCard.h"
#include "review/views/ReviewLink.h"
#include "review/views/ReviewStyle.h"

namespace jovra {

namespace {
constexpr int kControlsHeight = 26;
constexpr int kMapColumnWidth = 330;

// The round play/pause button; the disc is the hit area.
class PlayButton : public QPushButton {
public:
    explicit PlayButton(QWidget* parent) : QPushButton(parent) {
        setFixedSize(kControlsHeight, kControlsHeight);
        setCursor(Qt::PointingHandCursor);
    }
    // The word names what a click will do, not the present state: while playing, the button says
    // "Pause" and paintEvent() draws the two bars.
    void setPlaying(bool playing) {
        playing_ = playing;
        const QString word = playing ? "Pause" : "Play";
        setToolTip(word);
        setAccessibleName(word);
        update();
    }

protected:
    // Compares squared distances from the centre with a radius of 13. A click at (1, 1) is 12 off
    // on both axes, and 288 > 169 misses; one at (1, 13) gives 144 and hits.
    bool hitButton(const QPoint& pos) const override {
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        return d.x() * d.x() + d.y() * d.y() <= (width() / 2.0) * (width() / 2.0);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ReviewStyle::color(ReviewPalette::accentSoft));
        p.drawEllipse(QRectF(rect()));
        p.setBrush(ReviewStyle::color(ReviewPalette::background));
        const QPointF c = QRectF(rect()).center();
        if (playing_) {
            p.drawRoundedRect(QRectF(c.x() - 4, c.y() - 5, 3, 10), 1, 1);
            p.drawRoundedRect(QRectF(c.x() + 1, c.y() - 5, 3, 10), 1, 1);
        } else {
            QPainterPath triangle;
            // The triangle reaches from 3 left of the centre to 5.5 right of it, which puts its
            // centre of mass almost on the disc's centre.
            triangle.moveTo(c.x() - 3, c.y() - 5.5);
            triangle.lineTo(c.x() + 5.5, c.y());
            triangle.lineTo(c.x() - 3, c.y() + 5.5);
            triangle.closeSubpath();
            p.drawPath(triangle);
        }
    }

private:
    bool playing_ = false;
};

}  // namespace

// The clock is opened from the scene_ member, because the parameter has been moved from by then;
// scene_ must therefore stay declared before clock_. The children are all built before the closing
// changed(), which uses each of them without a null check.
ReplayPane::ReplayPane(ApproachReplayScene scene, std::function<void()> back, bool reduceMotion,
                       std::function<double()> uptime, QWidget* parent)
    : QWidget(parent),
      scene_(std::move(scene)),
      back_(std::move(back)),
      reduceMotion_(reduceMotion),
      uptime_(std::move(uptime)),
      clock_(ReplayPlayback::opened(scene_.replay)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ReviewLink("DETAILS", true, "Back to this flight's details", [this] {
        // Pausing first means the clock has already stopped when back_ runs.
        pause();
        if (back_) back_();
    }));
    header->addStretch(1);
    header->addWidget(new ReviewLabel("REPLAY APPROACH"));
    header->addStretch(1);
    auto* title = new ElidedLabel(ReviewStyle::text(scene_.title), this);
    title->setFont(ReviewStyle::font(ReviewPalette::captionFont));
    ReviewStyle::setInk(*title, ReviewStyle::color(ReviewPalette::textSecondary));
    header->addWidget(title, 0);
    column->addLayout(header);

    auto* main = new QHBoxLayout;
    main->setSpacing(8);
    auto* mapColumn = new QVBoxLayout;
    mapColumn->setSpacing(6);
    map_ = new ReplayMap(scene_, this);
    map_->setFixedWidth(kMapColumnWidth);
    mapColumn->addWidget(map_, 1);
    readouts_ = new QWidget(this);
    readouts_->setFixedWidth(kMapColumnWidth);
    auto* readoutRow = new QHBoxLayout(readouts_);
    readoutRow->setContentsMargins(0, 0, 0, 0);
    readoutRow->setSpacing(12);
    mapColumn->addWidget(readouts_);
    main->addLayout(mapColumn);

    auto* chartColumn = new QVBoxLayout;
    chartColumn->setSpacing(4);
    chartCaption_ = new QLabel(this);
    chartCaption_->setFont(ReviewStyle::font(ReviewPalette::captionFont, 1));
    ReviewStyle::setInk(*chartCaption_, ReviewStyle::color(ReviewPalette::textSecondary));
    chartColumn->addWidget(chartCaption_);
    chart_ = new FlightProfileChart(scene_.profile, std::nullopt, ReplayScreenText::chartSummary(scene_.replay), 0, {},
                                    this);
    chart_->setReduceMotion(reduceMotion_);
    // Dragging on the chart seeks; the cleared value at the drag's end leaves the replay be.
    chart_->setScrubHandler([this](std::optional<double> t) {
        if (t) seek(*t);
    });
    chartColumn->addWidget(chart_);
    chartColumn->addStretch(1);
    main->addLayout(chartColumn, 1);
    column->addLayout(main, 1);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(12);
    play_ = new PlayButton(this);
    connect(play_, &QPushButton::clicked, this, [this] { togglePlayback(); });
    controls->addWidget(play_);
    // The bar speaks in fractions and the clock in replay time. With a window from 100 to 220, a
    // fraction of 0.25 seeks to 100 + 120 × 0.25 = 130.
    scrub_ = new ReplayScrubBar(
        scene_.replay.endT - scene_.replay.startT,
        [this](double f) { seek(scene_.replay.startT + (scene_.replay.endT - scene_.replay.startT) * f); },
        [this](bool increment) { adjustPosition(increment); }, this);
    controls->addWidget(scrub_, 1);
    column->addLayout(controls);

    timer_.setInterval(static_cast<int>(ReplayPlayback::kTickSeconds * 1000));
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    willHide_ = flightBarWillHide().subscribe([this](std::monostate) { pause(); });
    changed();
}

// The subscribed callback holds `this`; left registered, it would call pause() on a destroyed
// pane.
ReplayPane::~ReplayPane() { flightBarWillHide().unsubscribe(willHide_); }

// Can be called when already paused, as happens when the user pauses and the pane is then hidden.
void ReplayPane::pause() {
    ReplayPlayback::pause(clock_, uptime_());
    changed();
}

// `t` is on the same scale as the replay's startT and endT; it is neither a fraction nor an
// uptime. Whether playback goes on afterwards follows from clock_.isPlaying, which changed()
// reads.
void ReplayPane::seek(double t) {
    ReplayPlayback::seek(clock_, t);
    changed();
}

void ReplayPane::togglePlayback() {
    ReplayPlayback::togglePlayback(clock_, uptime_());
    // tick() ends in changed() itself, so the early return avoids refreshing everything twice.
    if (clock_.isPlaying) {
        tick();  // the first tick comes at once
        return;
    }
    changed();
}

void ReplayPane::adjustPosition(bool increment) {
    ReplayPlayback::adjustPosition(clock_, scene_.replay, increment);
    changed();
}

void ReplayPane::tick() {
    ReplayPlayback::tick(clock_, uptime_());
    changed();
}

void ReplayPane::hideEvent(QHideEvent*) { pause(); }

// The timer is started only when inactive, because starting a running QTimer begins its interval
// again: seeks arriving faster than the interval during a drag would keep putting off the next
// tick.
void ReplayPane::changed() {
    // The loop runs only while playing; each change of state restarts or ends it.
    if (clock_.isPlaying && !timer_.isActive()) timer_.start();
    if (!clock_.isPlaying) timer_.stop();

    const auto& replay = scene_.replay;
    // The readouts, the caption and the accessible description use this time, while the map and
    // the scrub bar follow the clock's exact position.
    const double shown = ReplayScreenText::shownTime(replay, clock_.position);
    const auto state = replay.state(clock_.position);

    std::optional<ReplayMap::Aircraft> aircraft;
    // With no position the optional stays empty and the symbol leaves the map. The NO DATA badge
    // is decided separately, by the sample.
    if (const auto at = replay.position(clock_.position, !reduceMotion_)) aircraft = {at->lat, at->lon, at->courseDeg};
    map_->setAircraft(aircraft);
    map_->setNoData(!state.sample);

    // Most ticks leave the readouts as they were; only new texts make new cells.
    if (auto readouts = ReplayScreenText::readouts(replay, shown, state.sample); readouts != shownReadouts_) {
        auto* row = static_cast<QHBoxLayout*>(readouts_->layout());
        // takeAt() hands over the item and returns null once the row is empty, which ends the
        // loop. Deleting the item does not delete its widget, so the old cell is deleted first,
        // while the item can still name it.
        while (QLayoutItem* item = row->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const auto& r : readouts) row->addWidget(new MetricCell(r.label, r.value, r.unit, readouts_));
        shownReadouts_ = std::move(readouts);
    }

    chartCaption_->setText(ReviewStyle::text(ReplayScreenText::chartCaption(replay, shown)));
    chart_->setScrubT(ReplayScreenText::chartTime(state.sample, clock_.position));
    // The header knows this button only as a QPushButton, since its class is local to this source;
    // the cast holds because the constructor creates nothing else here.
    static_cast<PlayButton*>(play_)->setPlaying(clock_.isPlaying);
    scrub_->setFraction(ReplayScreenText::scrubFraction(replay, clock_.position));
    scrub_->setAccessibleDescription(
        ReviewStyle::text(ReplayScreenText::positionDescription(replay, shown, state.sample)));
}

void ReplayPane::paintEvent(QPaintEvent*) { ReviewStyle::paintSurface(*this); }

// A span that is infinite, NaN, zero or negative becomes 0, which leaves the slider a single value
// and later divisions guarded.
ReplayScrubBar::ReplayScrubBar(double span, std::function<void(double)> seek, std::function<void(bool)> step,
                               QWidget* parent)
    : QSlider(Qt::Horizontal, parent),
      seek_(std::move(seek)),
      step_(std::move(step)),
      span_(std::isfinite(span) && span > 0 ? span : 0) {
    // Rounding up keeps the last part of a second reachable, and the cap of 1e9 keeps the cast
    // within int. A span of 92.4 gives 0 to 93.
    setRange(0, static_cast<int>(std::ceil(std::min(span_, 1e9))));
    setAccessibleName("Replay position");
    connect(this, &QSlider::valueChanged, this, [this](int seconds) {
        // The top value can exceed the span, as 93 / 92.4 does, so the fraction is limited to 1.
        if (!showing_ && seek_) seek_(span_ > 0 ? std::min(seconds / span_, 1.0) : 0);
    });
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kControlsHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// valueChanged fires inside setValue(), so the flag must be set around it. With a span of 120 and
// a fraction of 0.501, the value is 60 for a position of 60.12; unflagged, that would seek back to
// 60 and snap playback to whole seconds.
void ReplayScrubBar::setFraction(double fraction) {
    if (fraction == fraction_) return;
    fraction_ = fraction;
    showing_ = true;
    setValue(static_cast<int>(std::lround(fraction_ * span_)));
    showing_ = false;
    // Needed even when the whole second is unchanged: the thumb is drawn from fraction_, which
    // moves on between slider values.
    update();
}

// Calls the seek callback directly instead of setting the slider's value, so a click is not
// rounded to a whole second. fraction_ is left alone here and follows when the pane calls
// setFraction().
void ReplayScrubBar::seekTo(double x) {
    const double w = width();
    const double f = w <= 1 ? std::clamp(x, 0.0, 1.0) : ReplayScreenText::scrubFractionAt(w, x);
    if (seek_) seek_(f);
}

void ReplayScrubBar::mousePressEvent(QMouseEvent* e) { seekTo(e->position().x()); }
void ReplayScrubBar::mouseMoveEvent(QMouseEvent* e) {
    // A move event has no single button of its own, so the held buttons are tested.
    if (e->buttons() & Qt::LeftButton) seekTo(e->position().x());
}

// Right and Up step forward, Left and Down back. Other keys go to QWidget and bypass QSlider, so
// Home, End and the page keys do not move the value.
void ReplayScrubBar::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    if ((key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Left || key == Qt::Key_Down) && step_) {
        step_(key == Qt::Key_Right || key == Qt::Key_Up);
        return;
    }
    QWidget::keyPressEvent(e);
}

// The wheel scrolls what the bar sits in; seeking is for clicks, drags and the arrow keys.
void ReplayScrubBar::wheelEvent(QWheelEvent* e) { e->ignore(); }

void ReplayScrubBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    const double w = width();
    p.setPen(Qt::NoPen);
    p.setBrush(ReviewStyle::color(Palette::hairline));
    p.drawRoundedRect(QRectF(0, mid - 2, w, 4), 2, 2);
    p.setBrush(ReviewStyle::color(ReviewPalette::accent));
    // The thumb's centre sits on the end of the progress, the thumb whole on the track.
    const double centre = ReplayScreenText::scrubThumbCentre(w, fraction_);
    const double d = ReplayScreenText::kScrubThumbDiameter;
    // At 0 no progress is drawn, as the thumb's centre lies inside the track even there.
    if (fraction_ > 0) p.drawRoundedRect(QRectF(0, mid - 2, centre, 4), 2, 2);
    p.setBrush(ReviewStyle::color(ReviewPalette::textPrimary));
    p.drawEllipse(QRectF(centre - d / 2, mid - d / 2, d, d));
}

}  // namespace jovra
