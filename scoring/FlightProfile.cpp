/*
 * Turns a flight's track into the altitude chart: lines split by phase, gaps, axis limits and
 * markers. FlightProfile::make first keeps the samples with finite time and altitude, and
 * everything it builds rests on that list. The const methods then answer questions about the
 * finished profile: captions places texts along its time axis, and nearestPoint looks up a drawn
 * point.
 */
#include "scoring/FlightProfile.h"

#include <algorithm>
#include <cmath>

namespace jovra {
namespace {

// Samples exactly 3 s apart are still joined by the line; a longer step opens a gap.
constexpr double kBreakSec = 3;
constexpr double kMergeFraction = 0.22;

// The list must not be empty, since the best sample is dereferenced at the end. The marker takes
// the sample's own time and altitude, so it sits on the drawn line; on a tie the earlier sample in
// the list wins.
std::optional<FlightProfile::Marker> nearestMarker(const std::vector<const TrackSample*>& usable,
                                                   const std::optional<FlightMoment>& moment) {
    if (!moment || !std::isfinite(moment->simTimeSec)) return std::nullopt;
    const TrackSample* best = nullptr;
    double bestDistance = 0;
    for (const TrackSample* s : usable) {
        const double d = std::abs(s->simTimeSec - moment->simTimeSec);
        if (!best || d < bestDistance) {
            best = s;
            bestDistance = d;
        }
    }
    return FlightProfile::Marker{best->simTimeSec, best->altFt};
}

}  // namespace

FlightProfile FlightProfile::make(const FlightRecord& record, const FlightDebrief& debrief) {
    // These pointers refer into record.track and are used only during this call.
    std::vector<const TrackSample*> usable;
    for (const auto& s : record.track)
        if (std::isfinite(s.simTimeSec) && std::isfinite(s.altFt)) usable.push_back(&s);
    FlightProfile p;
    // The result then keeps its defaults: no runs or markers, and an axis from 0 to 1000 ft.
    if (usable.size() < 2) return p;

    // Air runs from the takeoff up to, but not including, the touchdown. With 100 and 900 s, 99 is
    // ground, 100 is air and 900 is ground. A missing event leaves its side open, so a flight with
    // neither is all air.
    auto phaseAt = [&debrief](double t) {
        const bool afterTakeoff = !debrief.takeoff || t >= debrief.takeoff->simTimeSec;
        const bool beforeTouchdown = !debrief.touchdown || t < debrief.touchdown->simTimeSec;
        return afterTakeoff && beforeTouchdown ? Phase::air : Phase::ground;
    };

    std::vector<Point> points;
    Phase current = phaseAt(usable.front()->simTimeSec);
    // Stamps the run with the current phase, so it must be called before that changes. The clear
    // gives the moved-from vector a known empty state.
    auto close = [&] {
        if (!points.empty()) p.runs.push_back({static_cast<int>(p.runs.size()), current, std::move(points)});
        points.clear();
    };
    const TrackSample* previous = nullptr;
    for (const TrackSample* s : usable) {
        const Point point{s->simTimeSec, s->altFt};
        const Phase phase = phaseAt(s->simTimeSec);
        if (previous) {
            const double dt = s->simTimeSec - previous->simTimeSec;
            // Time running backwards also breaks the line. Samples at 10, 12 and 18 s give a run
            // of two points, a gap from 12 to 18, and a new run starting at 18.
            if (!(std::isfinite(dt) && dt >= 0) || dt > kBreakSec) {
                p.gaps.push_back({previous->simTimeSec, s->simTimeSec, previous->altFt, s->altFt});
                close();
                points.push_back(point);
                current = phase;
            } else if (phase != current) {
                // The boundary sample ends one run and starts the next, so the line stays whole.
                points.push_back(point);
                close();
                points.push_back(point);
                current = phase;
            } else {
                points.push_back(point);
            }
        } else {
            points.push_back(point);
            current = phase;
        }
        previous = s;
    }
    close();

    double lo = usable.front()->altFt;
    double hi = lo;
    const TrackSample* highest = usable.front();
    for (const TrackSample* s : usable) {
        lo = std::min(lo, s->altFt);
        if (s->altFt > hi) {
            hi = s->altFt;
            highest = s;
        }
    }
    // Altitudes from 1350 to 4320 ft give limits of 1000 and 5100 ft.
    p.lowerFt = std::floor((lo - 200) / 1000) * 1000;
    p.upperFt = std::ceil((hi + 700) / 100) * 100;
    // Covers limits that rounding has left equal, reversed or not finite.
    if (!std::isfinite(p.lowerFt) || !std::isfinite(p.upperFt) || p.lowerFt >= p.upperFt) {
        p.lowerFt = std::isfinite(lo) ? lo - 500 : -500;
        p.upperFt = std::isfinite(hi) ? hi + 500 : 500;
        if (p.upperFt <= p.lowerFt) p.upperFt = p.lowerFt + 1000;
    }
    // Lines outside the limits are dropped: a flat track at 0 ft has limits of -1000 and 700, and
    // so only the line at 0.
    for (double offset : {1000.0, 3000.0}) {
        const double g = p.lowerFt + offset;
        if (g > p.lowerFt && g < p.upperFt) p.gridlinesFt.push_back(g);
    }

    p.startT = usable.front()->simTimeSec;
    const double last = usable.back()->simTimeSec;
    // Keeps the axis at least a moment wide, because captions divides by its length.
    p.endT = last > p.startT ? last : p.startT + 1;
    p.originT = std::isfinite(record.simStartSec) ? record.simStartSec : p.startT;

    p.takeoff = nearestMarker(usable, debrief.takeoff);
    p.touchdown = nearestMarker(usable, debrief.touchdown);
    if (debrief.interrupted) p.interruptedEnd = Marker{usable.back()->simTimeSec, usable.back()->altFt};
    // The first sample to reach the highest altitude is marked, as later equal ones do not replace
    // it.
    p.peak = Marker{highest->simTimeSec, highest->altFt};
    return p;
}

std::vector<FlightProfile::Caption> FlightProfile::captions(const std::optional<std::string>& takeoffText,
                                                            const std::optional<std::string>& touchdownText,
                                                            const std::optional<std::string>& endText) const {
    std::vector<Caption> out;
    const double span = endT - startT;
    if (!(span > 0)) return out;
    auto fraction = [&](double x) {
        // NaN passes through both the max and the min in this argument order, so it is caught
        // afterwards.
        const double f = std::min(std::max((x - startT) / span, 0.0), 1.0);
        return std::isnan(f) ? 0.0 : f;
    };
    std::vector<Caption> candidates;
    if (takeoffText && takeoff) candidates.push_back({*takeoffText, fraction(takeoff->t), {}, Caption::Tone::normal});
    if (touchdownText && touchdown)
        candidates.push_back({*touchdownText, fraction(touchdown->t), {}, Caption::Tone::normal});
    // The end text needs no marker: without an interrupted end it goes to the right edge. The
    // other two are shown only when their marker exists.
    if (endText)
        candidates.push_back(
            {*endText, interruptedEnd ? fraction(interruptedEnd->t) : 1.0, {}, Caption::Tone::warning});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Caption& a, const Caption& b) { return a.fraction < b.fraction; });

    for (auto& c : candidates) {
        // Distance is measured from the first caption of a merged group, whose position stays put.
        // At 0.10, 0.30 and 0.35 the second merges, but the third is 0.25 away and stands alone.
        if (!out.empty() && c.fraction - out.back().fraction < kMergeFraction) {
            out.back().text += " \u00b7 " + c.text;
            if (c.tone == Caption::Tone::warning) out.back().tone = Caption::Tone::warning;
        } else {
            out.push_back(std::move(c));
        }
    }
    for (Caption& c : out) {
        // A merged caption is wider, so it turns to the right edge sooner.
        const bool wide = c.text.find("\u00b7") != std::string::npos;
        // At 0.70 a merged caption is anchored at its trailing end, while a single one is still
        // centred.
        if (c.fraction <= 0.12)
            c.anchor = Caption::Anchor::leading;
        else if (c.fraction >= 0.88 || (c.fraction >= 0.66 && wide))
            c.anchor = Caption::Anchor::trailing;
        else
            c.anchor = Caption::Anchor::center;
    }
    return out;
}

std::optional<FlightProfile::Point> FlightProfile::nearestPoint(double t, double tolerance) const {
    if (std::isnan(t)) return std::nullopt;
    const Point* best = nullptr;
    double bestDistance = 0;
    for (const auto& run : runs) {
        for (const auto& point : run.points) {
            const double d = std::abs(point.t - t);
            if (!best || d < bestDistance) {
                best = &point;
                bestDistance = d;
            }
        }
    }
    // A distance equal to the tolerance is accepted. The negated test also rejects a NaN
    // tolerance.
    if (!best || !(tolerance >= bestDistance)) return std::nullopt;
    return *best;
}

}  // namespace jovra
