/*
 * Extracts a comparable landing from a flight record and finds earlier landings to set beside it.
 * `make` rejects flights without a usable touchdown and normalises the aircraft type, `all` sorts
 * the results newest first, and `sameAircraft` filters them without changing that order.
 * `previousComparable` depends on the sorted order to find the nearest earlier landing.
 */
#include "scoring/LandingRecord.h"

#include <algorithm>
#include <cmath>

#include "scoring/FlightDebrief.h"
#include "scoring/UnicodeText.h"

namespace jovra {

namespace {

// The phase machine settles a landing after 3 s of ground contact; a settle that
// came later means the wheels left the ground again in between.
constexpr double kBounceSettleSec = 3.5;

std::optional<double> ifFinite(double v) {
    if (std::isfinite(v)) return v;
    return std::nullopt;
}

// The first settle event at or after touchdown, in list order, decides. Touchdown at 100.0 with a
// settle at 103.0 is no bounce; a settle at 106.2 is one. Without such an event the answer stays
// unknown rather than false.
std::optional<bool> bounceOf(const std::vector<FlightEventSnapshot>& events, double touchdownT) {
    if (!std::isfinite(touchdownT)) return std::nullopt;
    for (const auto& e : events) {
        if (e.kind == FlightEventSnapshot::Kind::landingSettled && std::isfinite(e.simTimeSec) &&
            e.simTimeSec >= touchdownT)
            return e.simTimeSec - touchdownT > kBounceSettleSec;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> LandingRecord::normalisedICAO(const std::optional<std::string>& icao) {
    if (!icao) return std::nullopt;
    // Trimming and upper-casing let " b738 " and "B738" match as the same type; blank text counts
    // as absent.
    std::string text = upperCasedText(trimmedText(*icao));
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<LandingRecord> LandingRecord::make(const FlightRecord& record) {
    // Only the touchdown moment and the peak G of the debrief are read here.
    const std::optional<FlightMoment> touchdown = FlightDebrief::touchdownMoment(record.events);
    // A finite vertical speed is the one measurement a landing must have. The other readings are
    // simply left absent when they are not finite.
    if (!touchdown || !std::isfinite(touchdown->vsFpm)) return std::nullopt;
    LandingRecord l;
    l.id = record.id;
    l.startedAt = record.startedAt;
    l.departureIdent = record.departureIdent;
    l.arrivalIdent = record.arrivalIdent;
    l.aircraftICAO = normalisedICAO(record.aircraftICAO);
    if (record.aircraftTail) l.aircraftTail = trimmedText(*record.aircraftTail);
    l.touchdownVsFpm = touchdown->vsFpm;
    l.touchdownIasKt = ifFinite(touchdown->iasKt);
    l.touchdownGsKt = ifFinite(touchdown->gsKt);
    if (touchdown->gLoad) l.touchdownG = ifFinite(*touchdown->gLoad);
    if (record.summary.peakLandingG) l.peakLandingG = ifFinite(*record.summary.peakLandingG);
    l.bounced = bounceOf(record.events, touchdown->simTimeSec);
    return l;
}

std::vector<LandingRecord> LandingRecord::all(const std::vector<FlightRecord>& records) {
    std::vector<LandingRecord> out;
    for (const auto& r : records)
        if (auto l = make(r)) out.push_back(std::move(*l));
    // Uuid order is the order of the upper-case texts.
    std::stable_sort(out.begin(), out.end(), [](const LandingRecord& a, const LandingRecord& b) {
        // Newest first, with descending id settling equal start times so that the order does not
        // depend on the input.
        if (a.startedAt != b.startedAt) return a.startedAt > b.startedAt;
        return a.id > b.id;
    });
    return out;
}

std::vector<LandingRecord> LandingRecord::sameAircraft(const std::vector<LandingRecord>& landings,
                                                       const std::optional<std::string>& icao) {
    std::vector<LandingRecord> out;
    const std::optional<std::string> wanted = normalisedICAO(icao);
    // Without this return, an absent type would equal every landing whose type is also absent.
    if (!wanted) return out;
    for (const auto& l : landings)
        if (l.aircraftICAO == wanted) out.push_back(l);
    return out;
}

std::optional<LandingRecord> LandingRecord::previousComparable(const LandingRecord& landing,
                                                               const std::vector<LandingRecord>& landings) {
    // Expects `landings` newest first, as `all` returns them, so the first match is the most
    // recent earlier one. Landings with an unknown bounce are passed over, and an equal start time
    // does not count as earlier.
    for (const auto& l : sameAircraft(landings, landing.aircraftICAO)) {
        if (l.startedAt < landing.startedAt && l.id != landing.id && l.bounced.has_value()) return l;
    }
    return std::nullopt;
}

}  // namespace jovra
