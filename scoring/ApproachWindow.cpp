/*
 * Measures how the vertical speed behaved on the way down to a touchdown. analyse collects the
 * samples of the window, optionally trims them to the top of descent, and compares the medians of
 * the two halves along with steepest value, spread and gaps. The other functions tell how well the
 * record covers a window: how late it starts, how old the last earlier reading is, and whether
 * peaks were recorded throughout. They scan the raw track in full, so they do not depend on its
 * order.
 */
#include "scoring/ApproachWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scoring/Median.h"

namespace jovra {

namespace {

using Kind = FlightEventSnapshot::Kind;

constexpr double kWindowSec = 60;
constexpr std::size_t kMinSamples = 20;
constexpr std::size_t kMinHalfSamples = 5;
constexpr double kGapSec = 3;
constexpr double kSteadyFpm = 150;
constexpr double kLevelSinkFpm = 15;
constexpr double kInf = std::numeric_limits<double>::infinity();

bool hasFinitePeak(const TrackSample& s) {
    return s.vsPeakFpm && std::isfinite(*s.vsPeakFpm) && s.vsPeakSimTimeSec && std::isfinite(*s.vsPeakSimTimeSec);
}

std::vector<double> verticalSpeeds(std::vector<TrackSample>::const_iterator first,
                                   std::vector<TrackSample>::const_iterator last) {
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(last - first));
    for (auto it = first; it != last; ++it) out.push_back(it->vsFpm);
    return out;
}

}  // namespace

std::optional<double> ApproachWindow::lastTakeoff(const FlightRecord& record, double before) {
    std::optional<double> latest;
    for (const auto& e : record.events) {
        // Strictly before, so a takeoff at the given time itself does not count. The latest is
        // found by time, not by place in the list.
        if (e.kind != Kind::takeoff || !std::isfinite(e.simTimeSec) || !(e.simTimeSec < before)) continue;
        if (!latest || e.simTimeSec > *latest) latest = e.simTimeSec;
    }
    return latest;
}

double ApproachWindow::nominalStart(const FlightRecord& record, double touchdown) {
    // Without a takeoff, minus infinity loses to the 60 s rule. With a touchdown at 600, a takeoff
    // at 570 starts the window at 570 instead of 540.
    const double takeoff = lastTakeoff(record, touchdown).value_or(-kInf);
    return std::max(takeoff, touchdown - kWindowSec);
}

std::vector<TrackSample> ApproachWindow::samples(const FlightRecord& record, double from, double to) {
    std::vector<TrackSample> out;
    for (const auto& s : record.track) {
        if (std::isfinite(s.simTimeSec) && std::isfinite(s.vsFpm) && from <= s.simTimeSec && s.simTimeSec <= to)
            out.push_back(s);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TrackSample& a, const TrackSample& b) { return a.simTimeSec < b.simTimeSec; });
    return out;
}

std::optional<std::size_t> ApproachWindow::topOfDescentIndex(const std::vector<TrackSample>& s) {
    std::optional<std::size_t> highest;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!std::isfinite(s[i].altFt)) continue;
        // The >= moves on to the last of several equal heights, which skips a level stretch at
        // once.
        if (!highest || s[i].altFt >= s[*highest].altFt) highest = i;
    }
    if (!highest) return std::nullopt;
    // Walk on over level flight: the descent starts where the aircraft begins to sink.
    std::size_t j = *highest;
    while (j + 1 < s.size()) {
        const TrackSample& a = s[j];
        const TrackSample& b = s[j + 1];
        if (!std::isfinite(a.altFt) || !std::isfinite(b.altFt)) break;
        const double d = b.simTimeSec - a.simTimeSec;
        // Stops at a break in the track, and keeps equal times from dividing by zero below.
        if (!(d > 0 && d <= kGapSec)) break;
        // Losing 0.2 ft in 1 s is 12 fpm and still counts as level; 0.5 ft is 30 fpm, so the
        // descent starts at a. Written as a negation so that a NaN would stop the walk too.
        if (!((a.altFt - b.altFt) / d * 60 <= kLevelSinkFpm)) break;
        ++j;
    }
    return j;
}

ApproachWindow ApproachWindow::analyse(const FlightRecord& record, const FlightDebrief& debrief,
                                       bool fromTopOfDescent) {
    return analyse(record, debrief.touchdown, fromTopOfDescent);
}

ApproachWindow ApproachWindow::analyse(const FlightRecord& record, const std::optional<FlightMoment>& touchdown,
                                       bool fromTopOfDescent) {
    // Its hasGap is absent, which is how callers recognise a window that was not measured.
    const ApproachWindow notMeasured;
    if (!touchdown || !std::isfinite(touchdown->simTimeSec) || !std::isfinite(touchdown->vsFpm)) return notMeasured;
    const double T = touchdown->simTimeSec;

    std::vector<TrackSample> s = samples(record, nominalStart(record, T), T);
    // Trimming comes before the count and the halving, so both apply to the descent alone.
    if (fromTopOfDescent) {
        auto top = topOfDescentIndex(s);
        if (!top) return notMeasured;
        s.erase(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(*top));
    }
    if (s.size() < kMinSamples) return notMeasured;
    const double t0 = s.front().simTimeSec;
    if (T <= t0) return notMeasured;

    // Halves by time, not by count: from 540 to 600 the middle is 570, and a sample at exactly 570
    // falls in the second half.
    const double mid = t0 + (T - t0) * 0.5;
    const auto secondHalf =
        std::find_if(s.begin(), s.end(), [mid](const TrackSample& x) { return x.simTimeSec >= mid; });
    const auto firstCount = static_cast<std::size_t>(secondHalf - s.begin());
    // Uneven sampling can crowd one half, so each is counted on its own. This also means the
    // medians below never get an empty list.
    if (firstCount < kMinHalfSamples || s.size() - firstCount < kMinHalfSamples) return notMeasured;

    ApproachWindow w;
    w.firstHalfMedianVsFpm = *median(verticalSpeeds(s.begin(), secondHalf));
    w.secondHalfMedianVsFpm = *median(verticalSpeeds(secondHalf, s.end()));

    const TrackSample* steepest = &s.front();
    // The strict comparison keeps the earliest of equally steep samples.
    for (const auto& x : s)
        if (x.vsFpm < steepest->vsFpm) steepest = &x;
    w.steepestVsFpm = steepest->vsFpm;
    w.steepestSecBeforeTouchdown = T - steepest->simTimeSec;

    std::vector<double> all = verticalSpeeds(s.begin(), s.end());
    // Median distance from the median, which a few outliers hardly move: -700, -720 and -800 have
    // the median -720, distances 20, 0 and 80, and so a spread of 20.
    const double m = *median(all);
    for (double& v : all) v = std::abs(v - m);
    w.madVsFpm = *median(std::move(all));

    // The stretch from the last sample to the touchdown counts as well. A missing start does not
    // show up here; lateStartSec measures that.
    bool gap = T - s.back().simTimeSec > kGapSec;
    for (std::size_t i = 1; i < s.size() && !gap; ++i) gap = s[i].simTimeSec - s[i - 1].simTimeSec > kGapSec;
    w.hasGap = gap;

    w.trendFpm = w.secondHalfMedianVsFpm - w.firstHalfMedianVsFpm;
    // Descent is negative, so going from -700 to -900 gives -200 and is steepening. A change of
    // exactly 150 is no longer steady.
    if (std::abs(w.trendFpm) < kSteadyFpm)
        w.trend = Trend::steady;
    else
        w.trend = w.trendFpm < 0 ? Trend::steepening : Trend::easing;

    w.windowStartT = t0;
    w.touchdownT = T;
    w.sampleCount = static_cast<int>(s.size());
    w.touchdownVsFpm = touchdown->vsFpm;
    w.recordInterrupted = record.interrupted;
    return w;
}

std::optional<double> ApproachWindow::lateStartSec(const FlightRecord& record, double touchdown) {
    const double w0 = nominalStart(record, touchdown);
    std::optional<double> first;
    for (const auto& s : record.track) {
        if (std::isfinite(s.simTimeSec) && std::isfinite(s.vsFpm) && w0 <= s.simTimeSec && s.simTimeSec <= touchdown &&
            (!first || s.simTimeSec < *first))
            first = s.simTimeSec;
    }
    if (!first) return std::nullopt;
    // With a nominal start at 540 and a first reading at 548 this gives 8; it is absent if the
    // window holds no reading.
    return *first - w0;
}

double ApproachWindow::lastReadingAge(const FlightRecord& record, double windowStart, double touchdown) {
    double latest = -kInf;
    for (const auto& s : record.track) {
        // Asks for a finite altitude too, unlike lateStartSec.
        if (std::isfinite(s.simTimeSec) && std::isfinite(s.vsFpm) && std::isfinite(s.altFt) &&
            s.simTimeSec < windowStart && s.simTimeSec > latest)
            latest = s.simTimeSec;
    }
    // The nominal start bounds the age: for a window from 570 with a nominal start of 540, a
    // reading at 568 gives 2, and none at all gives 30.
    return windowStart - std::max(latest, nominalStart(record, touchdown));
}

std::vector<std::pair<double, double>> ApproachWindow::peakReadings(const FlightRecord& record, double from,
                                                                    double to) {
    std::vector<std::pair<double, double>> out;
    auto take = [&](const TrackSample& s) {
        // The peak's own time decides, not that of the sample carrying it. Repeated peaks are
        // kept.
        if (hasFinitePeak(s) && from <= *s.vsPeakSimTimeSec && *s.vsPeakSimTimeSec <= to)
            out.emplace_back(*s.vsPeakFpm, *s.vsPeakSimTimeSec);
    };
    for (const auto& s : record.track) take(s);
    for (const auto& e : record.events)
        if (e.kind == Kind::touchdown) take(e.sample);
    return out;
}

bool ApproachWindow::peaksCoverWindow(const FlightRecord& record, double from, double to) {
    const FlightEventSnapshot* touchdown = nullptr;
    for (const auto& e : record.events)
        if (e.kind == Kind::touchdown) touchdown = &e;
    // The last listed touchdown must be exactly the window's end, otherwise coverage is denied.
    if (!touchdown || touchdown->simTimeSec != to) return false;
    for (const auto& s : record.track) {
        // One sample without a peak is enough to fail; a sample at exactly from is exempt.
        if (std::isfinite(s.simTimeSec) && from < s.simTimeSec && s.simTimeSec <= to && !hasFinitePeak(s)) return false;
    }
    return hasFinitePeak(touchdown->sample);
}

}  // namespace jovra
