#pragma once

#include <string>

#include "flight/Uuid.h"

namespace jovra {

// Which screen the review tab shows. The pane keeps one and changes it only through
// the operations below, so every path between screens is a plain value to test.
struct ReviewScreen {
    enum class Kind { flight, summary, rating, history };

    Kind kind = Kind::summary;
    Uuid flightId;             // flight only
    bool fromHistory = false;  // flight only: opened from the history list

    static ReviewScreen summary() { return {}; }
    static ReviewScreen rating() { return {Kind::rating, {}, false}; }
    static ReviewScreen history() { return {Kind::history, {}, false}; }
    // The last-flight card's DETAILS link.
    static ReviewScreen lastFlight(const Uuid& id) { return {Kind::flight, id, false}; }
    // A row of the flight history.
    static ReviewScreen fromHistoryRow(const Uuid& id) { return {Kind::flight, id, true}; }
    // Where the flight screen's back link leads.
    static ReviewScreen leavingFlight(bool fromHistory) { return fromHistory ? history() : summary(); }

    // The flight screen's back link names the screen it returns to.
    std::string backTitle() const { return fromHistory ? "HISTORY" : "REVIEW"; }

    // The flight's identifier and origin count only on the flight screen.
    bool operator==(const ReviewScreen& other) const {
        if (kind != other.kind) return false;
        return kind != Kind::flight || (flightId == other.flightId && fromHistory == other.fromHistory);
    }
};

}  // namespace jovra
