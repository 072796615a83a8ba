/*
 * Builds the altitude chart as data, not drawing: axis ranges, altitude labels and a list of marks
 * in one coordinate space of seconds and feet. The marks go in by layer: areas, lines, gap bands,
 * event markers, then either the peak label or the scrub mark. Everything is rebuilt on each call
 * from the profile and the scrub arguments, and no state is kept between calls.
 */
#include "review/ProfileChartSpec.h"

#include "scoring/FlightReviewCopy.h"

namespace jovra {

namespace {
using Spec = ChartSpec;

// Leaving the dash out gives the plain rule used for takeoff, touchdown and a scrubbed sample. Gap
// edges, an early end and a scrub time without data pass a dash pattern.
Spec::Rule verticalRule(double x, Rgba colour, std::vector<double> dash = {}) {
    return {Spec::Rule::Orientation::vertical, x, {colour, 1, std::move(dash)}};
}

std::vector<Spec::Point> points(const FlightProfile::Run& run) {
    std::vector<Spec::Point> result;
    result.reserve(run.points.size());
    for (const auto& p : run.points) result.push_back({p.t, p.altFt});
    return result;
}

void addEventMarker(Spec& spec, const std::optional<FlightProfile::Marker>& marker) {
    if (!marker) return;
    spec.marks.push_back(verticalRule(marker->t, withOpacity(ReviewPalette::textPrimary, 0.32)));
    spec.marks.push_back(Spec::Dot{{marker->t, marker->altFt}, 60, ReviewPalette::textPrimary});
}
}  // namespace

// The given altitude replaces only the text; make() still places the label at the peak's own
// altitude.
std::string ProfileChartSpec::peakLabel(const FlightProfile::Marker& peak, std::optional<double> peakLabelFt) {
    return FlightReviewCopy::number(peakLabelFt ? *peakLabelFt : peak.altFt) + " FT IND";
}

ChartSpec ProfileChartSpec::make(const FlightProfile& profile, std::optional<double> peakLabelFt,
                                 std::optional<double> scrubT, double scrubToleranceSec,
                                 std::optional<FlightProfile::Point> drawnAt) {
    Spec spec;
    spec.x = {profile.startT, profile.endT};
    spec.y = {profile.lowerFt, profile.upperFt};
    spec.gridColour = ReviewPalette::hairline;
    spec.axisLabelColour = ReviewPalette::textSecondary;
    for (double ft : profile.gridlinesFt) spec.yAxisMarks.push_back({ft, FlightReviewCopy::number(ft)});

    // Each run is its own series, so neither areas nor lines join across a gap.
    for (const auto& run : profile.runs)
        spec.marks.push_back(Spec::Area{points(run), profile.lowerFt, withOpacity(ReviewPalette::accent, 0.09)});
    // A second pass over the runs, so that every line comes after every area in the list. Air runs
    // get the accent colour and a thicker line than the other phases.
    for (const auto& run : profile.runs) {
        const bool air = run.phase == FlightProfile::Phase::air;
        spec.marks.push_back(
            Spec::Line{points(run), {air ? ReviewPalette::accent : ReviewPalette::textTertiary, air ? 2.0 : 1.5, {}}});
    }
    for (const auto& gap : profile.gaps) {
        spec.marks.push_back(Spec::Band{gap.fromT, gap.toT, withOpacity(ReviewPalette::warning, 0.07)});
        spec.marks.push_back(verticalRule(gap.fromT, withOpacity(ReviewPalette::warning, 0.6), {3, 4}));
        spec.marks.push_back(verticalRule(gap.toT, withOpacity(ReviewPalette::warning, 0.6), {3, 4}));
    }
    addEventMarker(spec, profile.takeoff);
    addEventMarker(spec, profile.touchdown);
    if (profile.interruptedEnd) {
        const auto& end = *profile.interruptedEnd;
        spec.marks.push_back(verticalRule(end.t, withOpacity(ReviewPalette::warning, 0.5), {2, 3}));
        spec.marks.push_back(Spec::Dot{{end.t, end.altFt}, 60, ReviewPalette::warning});
    }
    // The peak gives way as soon as a scrub time is set, even when no sample is found near it.
    if (profile.peak && !scrubT) {
        const auto& peak = *profile.peak;
        spec.marks.push_back(Spec::Dot{{peak.t, peak.altFt}, 0, ReviewPalette::textPrimary});
        spec.marks.push_back(
            Spec::Annotation{{peak.t, peak.altFt}, peakLabel(peak, peakLabelFt), ReviewPalette::textPrimary, 4});
    }
    if (scrubT) {
        if (auto p = profile.nearestPoint(*scrubT, scrubToleranceSec)) {
            // The nearest sample decides whether there is a point to show, and drawnAt then only
            // moves it. With a scrub time of 100, a sample at 102 and a tolerance of 5, the rule
            // stands at 102 or at drawnAt. With a tolerance of 1 drawnAt is ignored and a dashed
            // rule stands at 100.
            if (drawnAt) p = drawnAt;
            spec.marks.push_back(verticalRule(p->t, withOpacity(ReviewPalette::textPrimary, 0.55)));
            spec.marks.push_back(Spec::Dot{{p->t, p->altFt}, 70, ReviewPalette::textPrimary});
        } else {
            spec.marks.push_back(verticalRule(*scrubT, withOpacity(ReviewPalette::textPrimary, 0.35), {2, 3}));
        }
    }
    return spec;
}

}  // namespace jovra
