/*
 * Turns a flight profile and a scrub time into a chart spec and hands it to a canvas, which does
 * the drawing. A drag on the canvas is only reported to the owner; the mark moves when the owner
 * answers with setScrubT. That call finds the nearest profile point and may start a short
 * animation towards it. Every change, including each animation step, ends in rebuild, which makes
 * the whole spec again from the current state.
 */
#include "review/views/FlightProfileChart.h"

#include <QVBoxLayout>

#include "platform/qt/AccessibleRole.h"
#include "review/ProfileChartSpec.h"
#include "review/views/ChartCanvas.h"
#include "review/views/ReviewStyle.h"

namespace jovra {

namespace {
ChartCaption::Anchor anchor(FlightProfile::Caption::Anchor a) {
    switch (a) {
    case FlightProfile::Caption::Anchor::leading: return ChartCaption::Anchor::leading;
    case FlightProfile::Caption::Anchor::center: return ChartCaption::Anchor::center;
    case FlightProfile::Caption::Anchor::trailing: return ChartCaption::Anchor::trailing;
    }
    return ChartCaption::Anchor::center;
}
}  // namespace

FlightProfileChart::FlightProfileChart(FlightProfile profile, std::optional<double> peakLabelFt,
                                       const std::string& accessibilitySummary, double scrubToleranceSec,
                                       std::vector<FlightProfile::Caption> captions, QWidget* parent)
    : QWidget(parent),
      profile_(std::move(profile)),
      peakLabelFt_(peakLabelFt),
      tolerance_(scrubToleranceSec),
      canvas_(new ChartCanvas(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AccessibleRole::set(this, QAccessible::Chart);
    setAccessibleName("Altitude profile");
    setAccessibleDescription(ReviewStyle::text(accessibilitySummary));

    std::vector<ChartCaption> shown;
    for (const auto& c : captions)
        shown.push_back(
            {ReviewStyle::text(c.text), c.fraction, anchor(c.anchor),
             ReviewStyle::color(c.tone == FlightProfile::Caption::Tone::warning ? ReviewPalette::warning
                                                                                : ReviewPalette::textSecondary)});
    canvas_->setCaptions(std::move(shown));
    // onScrub_ is looked up at each call, so the owner can set or replace its handler after
    // construction.
    canvas_->setScrubHandler([this](std::optional<double> t) {
        if (onScrub_) onScrub_(t);
    });
    glide_.setDuration(120);
    glide_.setEasingCurve(QEasingCurve::OutCubic);
    // The animation runs over a fraction, so the same set-up serves any two points: halfway from t
    // = 100 to t = 110, the mark is drawn at 105.
    glide_.setStartValue(0.0);
    glide_.setEndValue(1.0);
    QObject::connect(&glide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!glideFrom_ || !shown_) return;
        const double f = value.toDouble();
        drawnAt_ = FlightProfile::Point{glideFrom_->t + (shown_->t - glideFrom_->t) * f,
                                        glideFrom_->altFt + (shown_->altFt - glideFrom_->altFt) * f};
        rebuild();
    });
    // Clearing drawnAt_ ends the glide and leaves the mark on its profile point. An animation
    // stopped early doesn't emit finished, so code that calls stop() has to clear drawnAt_ itself.
    QObject::connect(&glide_, &QVariantAnimation::finished, this, [this] {
        drawnAt_.reset();
        rebuild();
    });
    rebuild();
}

void FlightProfileChart::setScrubT(std::optional<double> scrubT) {
    if (scrubT == scrubT_) return;
    scrubT_ = scrubT;
    moveShownPoint();
    rebuild();
}

void FlightProfileChart::moveShownPoint() {
    const auto target = scrubT_ ? profile_.nearestPoint(*scrubT_, tolerance_) : std::nullopt;
    // Several scrub times can share one nearest point. A glide already on its way there then
    // carries on undisturbed.
    if (target == shown_) return;
    // A new target during a glide starts from where the mark is drawn now, not from the point it
    // was heading for, so it doesn't jump.
    const auto from = drawnAt_ ? drawnAt_ : shown_;
    shown_ = target;
    glide_.stop();
    drawnAt_.reset();
    // Only a point that moves from one place on the profile to another glides.
    if (reduceMotion_ || !from || !target) return;
    glideFrom_ = from;
    // setScrubT rebuilds right after this, so the mark must still be at its old place or it would
    // flash at the target first.
    drawnAt_ = from;
    glide_.start();
}

void FlightProfileChart::setScrubHandler(std::function<void(std::optional<double>)> onScrub) {
    onScrub_ = std::move(onScrub);
}

void FlightProfileChart::setProfile(FlightProfile profile, const std::string& accessibilitySummary) {
    // Set before the comparison, because the summary can change while the profile stays equal.
    setAccessibleDescription(ReviewStyle::text(accessibilitySummary));
    if (profile == profile_) return;
    profile_ = std::move(profile);
    glide_.stop();
    drawnAt_.reset();
    // The mark is looked up again in the new profile and placed without a glide, since its old
    // position belonged to the previous one.
    shown_ = scrubT_ ? profile_.nearestPoint(*scrubT_, tolerance_) : std::nullopt;
    rebuild();
}

void FlightProfileChart::rebuild() {
    canvas_->setSpec(ProfileChartSpec::make(profile_, peakLabelFt_, scrubT_, tolerance_, drawnAt_));
}

}  // namespace jovra
