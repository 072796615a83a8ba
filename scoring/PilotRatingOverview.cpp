/*
 * Evaluates each record, replays the evaluations into a timeline and reads the page's figures from
 * it. The headline numbers come from the newest snapshot and the changes from the timeline's
 * deltas. Entries with a snapshot form the scored list, whose tail supplies both the recent
 * flights and the progress points. The timeline keeps no flight scores, airports or aircraft
 * types, so those are joined back by flight id.
 */
#include "scoring/PilotRatingOverview.h"

#include <algorithm>
#include <unordered_map>

#include "scoring/PilotRatingTimeline.h"

namespace jovra {
namespace {

constexpr std::size_t kProgressPoints = 10;

}  // namespace

std::optional<PilotRatingOverview> PilotRatingOverview::make(const std::vector<FlightRecord>& records,
                                                             const RatingConfiguration& c) {
    std::vector<FlightRatingEvaluation> evaluations;
    evaluations.reserve(records.size());
    for (const auto& r : records) evaluations.push_back(FlightRatingEvaluation::evaluate(r, c));
    // The timeline sorts a copy; the list here keeps the order of the records, which the pairing
    // by index below relies on.
    const PilotRatingTimeline timeline = PilotRatingTimeline::build(evaluations, c);
    if (!timeline.current) return std::nullopt;
    const PilotRatingSnapshot& current = *timeline.current;

    // The first of equal ids wins.
    std::unordered_map<Uuid, const FlightRatingEvaluation*> evaluationByID;
    std::unordered_map<Uuid, const FlightRecord*> recordByID;
    for (std::size_t i = 0; i < records.size(); ++i) {
        evaluationByID.emplace(evaluations[i].id, &evaluations[i]);
        recordByID.emplace(records[i].id, &records[i]);
    }

    std::vector<const PilotRatingTimeline::Entry*> scored;
    for (const auto& e : timeline.entries)
        if (e.snapshotAfter) scored.push_back(&e);
    const std::size_t windowCount = current.windowCount < 0 ? 0 : static_cast<std::size_t>(current.windowCount);
    // With 8 scored flights and a window of 5 the window starts at index 3.
    const std::size_t windowFrom = scored.size() > windowCount ? scored.size() - windowCount : 0;

    PilotRatingOverview o;
    o.rating = current.rating;
    o.isProvisional = current.isProvisional;
    o.scoredFlights = current.eligibleCountSoFar;
    o.provisionalUntil = c.provisionalUntil;
    o.landing = {current.landingPoints, timeline.landingDelta};
    o.approach = {current.approachPoints, timeline.approachDelta};
    o.consistency = {current.consistencyPoints, timeline.consistencyDelta};

    // The test runs before the decrement, so the unsigned index stops at windowFrom even when that
    // is 0.
    for (std::size_t i = scored.size(); i-- > windowFrom;) {
        const auto* entry = scored[i];
        const auto ev = evaluationByID.find(entry->flightID);
        if (ev == evaluationByID.end() || !ev->second->scores) continue;
        const auto& s = *ev->second->scores;
        Flight f{entry->flightID,         entry->startedAt,         std::nullopt,          std::nullopt,
                 ratingPoints(s.landing), ratingPoints(s.approach), ratingPoints(s.flight)};
        if (const auto rec = recordByID.find(entry->flightID); rec != recordByID.end()) {
            f.arrivalIdent = rec->second->arrivalIdent;
            f.aircraftICAO = rec->second->aircraftICAO;
        }
        o.recent.push_back(std::move(f));
    }

    // The span opens at the window's oldest scored flight and runs to the newest entry, so
    // unscored flights after the last scored one count and those before the window do not.
    if (windowFrom < scored.size()) {
        const Uuid& oldest = scored[windowFrom]->flightID;
        auto it = std::find_if(timeline.entries.begin(), timeline.entries.end(),
                               [&](const auto& e) { return e.flightID == oldest; });
        for (; it != timeline.entries.end(); ++it)
            if (!it->snapshotAfter) ++o.notScoredInSpan;
    }

    const std::size_t progressFrom = scored.size() > kProgressPoints ? scored.size() - kProgressPoints : 0;
    for (std::size_t i = progressFrom; i < scored.size(); ++i) {
        const auto& snapshot = *scored[i]->snapshotAfter;
        // The number is the place in the full list: with 12 scored flights the first point shown
        // is number 3.
        o.progress.push_back({scored[i]->flightID, static_cast<int>(i + 1), snapshot.rating, snapshot.isProvisional});
    }

    o.sinceFirst = timeline.sinceFirst;
    o.fromLast = timeline.ratingDelta;
    if (o.fromLast && !scored.empty()) o.fromLastFlightAt = scored.back()->startedAt;
    if (!timeline.entries.empty() && !timeline.entries.back().snapshotAfter)
        o.latestNotScoredAt = timeline.entries.back().startedAt;
    o.highestFull = timeline.highestFullRating;
    return o;
}

}  // namespace jovra
