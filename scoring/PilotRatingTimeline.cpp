/*
 * Turns flight evaluations into a rating history. The evaluations are sorted by start time, and
 * each eligible one with scores joins a growing list whose last few items form the window for a
 * new snapshot. A snapshot takes the median landing and approach scores of that window, adds
 * consistency when enough flights exist, and weighs them into one rating. Flights that do not
 * count still get an entry, carrying the rating that stood before them. The summary fields are
 * derived from the snapshots and entries after the replay, so they must stay behind the loop.
 */
#include "scoring/PilotRatingTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scoring/Median.h"

namespace jovra {

namespace {

// Counts beyond the int range stick at its maximum instead of wrapping negative.
int countOf(std::size_t n) {
    return n > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                         : static_cast<int>(n);
}

std::vector<double> pick(const std::vector<FlightRatingEvaluation::Scores>& window,
                         double FlightRatingEvaluation::Scores::*field) {
    std::vector<double> out;
    out.reserve(window.size());
    for (const auto& s : window) out.push_back(s.*field);
    return out;
}

}  // namespace

std::optional<double> consistencyScore(const std::vector<double>& scores, const RatingConfiguration& c) {
    // A negative minimum is raised to 0 first, since the cast would turn it into a huge count. The
    // empty check also guarantees that both medians below have a value.
    if (scores.empty() || scores.size() < static_cast<std::size_t>(std::max(c.consistencyMinimumFlights, 0)))
        return std::nullopt;
    const double m = *median(scores);
    std::vector<double> deviations;
    deviations.reserve(scores.size());
    for (double s : scores) deviations.push_back(std::abs(s - m));
    const double d = *median(std::move(deviations));
    // Infinite or not-a-number scores end up here and count as no consistency at all.
    if (!std::isfinite(d)) return 0.0;
    // At 4 points per unit, scores 80, 90 and 94 have median 90 and deviations 10, 0 and 4; their
    // median 4 gives 100 - 16 = 84.
    const double v = 100 - c.consistencyPointsPerMAD * d;
    if (!(v >= 0)) return 0.0;
    return v > 100 ? 100 : v;
}

PilotRatingSnapshot PilotRatingSnapshot::make(const FlightRatingEvaluation& evaluation,
                                              const std::vector<FlightRatingEvaluation::Scores>& window,
                                              int eligibleCountSoFar, const RatingConfiguration& c) {
    using S = FlightRatingEvaluation::Scores;
    PilotRatingSnapshot s;
    s.flightID = evaluation.id;
    s.ratingVersion = c.ratingVersion;
    s.landing = median(pick(window, &S::landing)).value_or(0);
    s.approach = median(pick(window, &S::approach)).value_or(0);
    s.consistency = consistencyScore(pick(window, &S::flight), c);
    // Without a consistency score the flight weights take over, so the missing part does not pull
    // the rating down. With the default weights, landing 80, approach 70 and consistency 84 give
    // 32 + 28 + 16.8 = 76.8; without consistency they give 75.
    const double r = s.consistency ? c.landingWeight * s.landing + c.approachWeight * s.approach +
                                         c.consistencyWeight * *s.consistency
                                   : c.flightLandingWeight * s.landing + c.flightApproachWeight * s.approach;
    s.rating = ratingPoints(r);
    s.landingPoints = ratingPoints(s.landing);
    s.approachPoints = ratingPoints(s.approach);
    if (s.consistency) s.consistencyPoints = ratingPoints(*s.consistency);
    s.windowCount = countOf(window.size());
    s.eligibleCountSoFar = eligibleCountSoFar;
    // With a limit of 5 the first four ratings are provisional and the fifth is the first full
    // one.
    s.isProvisional = eligibleCountSoFar < c.provisionalUntil;
    return s;
}

PilotRatingTimeline PilotRatingTimeline::fromRecords(const std::vector<FlightRecord>& records,
                                                     const RatingConfiguration& c) {
    std::vector<FlightRatingEvaluation> evaluations;
    evaluations.reserve(records.size());
    for (const auto& r : records) evaluations.push_back(FlightRatingEvaluation::evaluate(r, c));
    return build(std::move(evaluations), c);
}

PilotRatingTimeline PilotRatingTimeline::build(std::vector<FlightRatingEvaluation> evaluations,
                                               const RatingConfiguration& c) {
    // Uuid order is the order of the upper-case texts, so equal start times stay total.
    std::stable_sort(evaluations.begin(), evaluations.end(),
                     [](const FlightRatingEvaluation& a, const FlightRatingEvaluation& b) {
                         if (a.startedAt != b.startedAt) return a.startedAt < b.startedAt;
                         return a.id < b.id;
                     });

    PilotRatingTimeline t;
    t.ratingVersion = c.ratingVersion;
    std::vector<PilotRatingSnapshot> snapshots;
    std::vector<FlightRatingEvaluation::Scores> eligible;
    // A window of at least 1 always holds the flight being rated, so the medians have something to
    // work on.
    const std::size_t windowSize = static_cast<std::size_t>(std::max(c.windowSize, 1));

    t.entries.reserve(evaluations.size());
    for (const auto& ev : evaluations) {
        Entry entry{ev.id, ev.startedAt, ev.eligibility, std::nullopt, std::nullopt};
        // Read before this flight's own snapshot is added, otherwise it would show the rating
        // after the flight.
        if (!snapshots.empty()) entry.ratingBefore = snapshots.back();
        if (ev.eligibility == PilotRatingEligibility::eligible && ev.scores) {
            eligible.push_back(*ev.scores);
            // With 7 eligible flights and a window of 5 this starts at index 2; until the window
            // fills it starts at 0.
            const std::size_t from = eligible.size() > windowSize ? eligible.size() - windowSize : 0;
            const std::vector<FlightRatingEvaluation::Scores> window(
                eligible.begin() + static_cast<std::ptrdiff_t>(from), eligible.end());
            snapshots.push_back(PilotRatingSnapshot::make(ev, window, countOf(eligible.size()), c));
            entry.snapshotAfter = snapshots.back();
        }
        t.entries.push_back(std::move(entry));
    }

    if (!snapshots.empty()) t.current = snapshots.back();
    if (snapshots.size() >= 2) t.previous = snapshots[snapshots.size() - 2];
    if (t.current && t.previous) {
        t.ratingDelta = t.current->rating - t.previous->rating;
        t.landingDelta = t.current->landingPoints - t.previous->landingPoints;
        t.approachDelta = t.current->approachPoints - t.previous->approachPoints;
        if (t.current->consistencyPoints && t.previous->consistencyPoints)
            t.consistencyDelta = *t.current->consistencyPoints - *t.previous->consistencyPoints;
    }

    // Counts back from the newest entry and stops at the first flight that did not count.
    for (auto it = t.entries.rbegin(); it != t.entries.rend() && it->snapshotAfter; ++it) ++t.consecutiveEligible;
    t.eligibleCount = countOf(eligible.size());
    t.isProvisional = t.eligibleCount < c.provisionalUntil;

    if (t.current && !t.current->isProvisional) {
        bool anyEarlierFull = false;
        bool allBelow = true;
        // The last snapshot is the current one and is left out. A first full rating has nothing to
        // beat, and an equal earlier rating also keeps the flag false.
        for (std::size_t i = 0; i + 1 < snapshots.size(); ++i) {
            if (snapshots[i].isProvisional) continue;
            anyEarlierFull = true;
            if (!(snapshots[i].rating < t.current->rating)) allBelow = false;
        }
        t.highestSoFar = anyEarlierFull && allBelow;
    }
    // Unlike the loop above this includes the current rating, and provisional ratings never set
    // the mark.
    for (const auto& s : snapshots)
        if (!s.isProvisional && (!t.highestFullRating || s.rating > *t.highestFullRating))
            t.highestFullRating = s.rating;
    if (snapshots.size() >= 2) t.sinceFirst = t.current->rating - snapshots.front().rating;
    return t;
}

}  // namespace jovra
