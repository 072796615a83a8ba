/*
 * Derives the replay screen's texts and scrub bar geometry from the replay and one clock position.
 * Callers clamp a position with shownTime first and pass the result on as shown, since the text
 * functions don't clamp it again. The sample is passed separately and may be absent, which the
 * texts report as no data while the elapsed time still appears. Touchdown wording depends on
 * whether the replay has a touchdown time.
 */
#include "review/ReplayScreenText.h"

#include <algorithm>
#include <cmath>

#include "scoring/FlightReviewCopy.h"

namespace jovra::ReplayScreenText {

namespace C = FlightReviewCopy;

namespace {
// A window of about a minute is described as the last minute, not by its length.
constexpr double kWholeRecordingBelowSec = 58.5;

std::optional<double> sinceStart(const ApproachReplay& replay, std::optional<double> t) {
    if (!t) return std::nullopt;
    return *t - replay.startT;
}
}  // namespace

double shownTime(const ApproachReplay& replay, double position) {
    return std::isfinite(position) ? std::clamp(position, replay.startT, replay.endT) : replay.startT;
}

// A window with no length returns before the division, and a non-finite position also gives 0.
double scrubFraction(const ApproachReplay& replay, double position) {
    const double span = replay.endT - replay.startT;
    if (!(span > 0)) return 0;
    const double f = (position - replay.startT) / span;
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0;
}

// The centre travels the track's width less one diameter, so the thumb never sticks out. At width
// 212 and fraction 0.25 it lies at 6 + 200 * 0.25 = 56, and scrubFractionAt turns 56 back into
// 0.25.
double scrubThumbCentre(double width, double fraction) {
    const double radius = kScrubThumbDiameter / 2;
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0;
    if (!(width > kScrubThumbDiameter)) return std::max(width, 0.0) / 2;  // no room to travel
    return radius + (width - kScrubThumbDiameter) * f;
}

// A press within a radius of either end falls outside the thumb's travel and clamps to 0 or 1. A
// track no wider than the thumb gives 0.
double scrubFractionAt(double width, double x) {
    const double travel = width - kScrubThumbDiameter;
    if (!(travel > 0) || !std::isfinite(x)) return 0;
    return std::clamp((x - kScrubThumbDiameter / 2) / travel, 0.0, 1.0);
}

// The first sentence explains either a replay anchored on the recording's end or a late start,
// never both; the gap sentence can follow either or stand alone. With the end as anchor, a 42 s
// window is called the whole recording, and one of 58.5 s or more the last minute.
std::string notes(const ApproachReplay& replay) {
    std::vector<std::string> sentences;
    if (replay.anchor == ApproachReplay::Anchor::endOfRecording) {
        const double span = replay.endT - replay.startT;
        std::string s = replay.touchdownOutsideTrack ? "The recorded touchdown falls outside the recorded track"
                                                     : "No touchdown was recorded";
        s += ", so this replays ";
        s += span < kWholeRecordingBelowSec ? "the whole " + C::duration(span) + " recording"
                                            : std::string("the last minute of the recording");
        sentences.push_back(s + ".");
    } else if (replay.startsLate) {
        sentences.push_back("Recorded data covers only the last " + C::duration(sinceStart(replay, replay.touchdownT)) +
                            " before touchdown.");
    }
    if (!replay.gaps.empty())
        sentences.push_back("Telemetry stopped during this approach. Nothing is shown where no data was recorded.");
    std::string joined;
    for (const auto& s : sentences) joined += (joined.empty() ? "" : " ") + s;
    return joined;
}

std::string chartCaption(const ApproachReplay& replay, double shown) {
    if (!replay.touchdownT) return "END OF RECORDING";
    const double d = shown - *replay.touchdownT;
    // Within half a second the caption drops the offset. positionDescription rounds to whole
    // seconds, so it says "at touchdown" over the same range.
    if (std::abs(d) < 0.5) return "TOUCHDOWN";
    return "TDN " + std::string(d < 0 ? C::kMinus : "+") + C::duration(std::abs(d));
}

std::string chartSummary(const ApproachReplay& replay) {
    std::string s = "Altitude over the replayed approach";
    if (replay.touchdownT) s += "; touchdown " + C::duration(*replay.touchdownT - replay.startT) + " in";
    if (!replay.gaps.empty()) s += "; includes a telemetry gap";
    return s + ".";
}

std::string positionDescription(const ApproachReplay& replay, double shown, const std::optional<TrackSample>& sample) {
    std::string s = C::duration(shown - replay.startT) + " of " + C::duration(replay.endT - replay.startT);
    if (replay.touchdownT) {
        // The distance is rounded before the test: 0.4 s counts as touchdown, 0.5 s as one second.
        // Before or after is still taken from the unrounded times.
        const double seconds = std::round(std::abs(shown - *replay.touchdownT));
        if (seconds != 0)
            s += ", " + C::wholeDigits(seconds) + " seconds " + (shown < *replay.touchdownT ? "before" : "after") +
                 " touchdown";
        else
            s += ", at touchdown";
    }
    if (!sample) return s + ", no data recorded";
    return s + ", " + C::number(sample->altFt) + " feet indicated, " + C::number(sample->iasKt) +
           " knots indicated airspeed";
}

std::vector<Readout> readouts(const ApproachReplay& replay, double shown, const std::optional<TrackSample>& sample) {
    // Picks the altitude or speed through a member pointer, so both readouts share one fallback
    // when there is no sample.
    const auto field = [&](double TrackSample::*member) {
        return sample ? C::number(*sample.*member) : std::string(C::kMissing);
    };
    return {
        {"ELAPSED", C::duration(shown - replay.startT), "/ " + C::duration(replay.endT - replay.startT)},
        {"ALT", field(&TrackSample::altFt), "FT IND"},
        {"IAS", field(&TrackSample::iasKt), "KT"},
    };
}

// The sample's own time wins, so the mark on the chart belongs to the values in the readouts even
// when the clock stands slightly beside that sample.
double chartTime(const std::optional<TrackSample>& sample, double position) {
    return sample ? sample->simTimeSec : position;
}

}  // namespace jovra::ReplayScreenText
