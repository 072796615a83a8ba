/*
 * Reduces a landing and the one before it to a few facts and puts them into words.
 * DebriefEvidence::make settles them in a fixed order: the reason for not scoring, then the
 * direction of change, then the focus, each resting on the one before. The text functions read
 * only the finished evidence and do not compare landings again, so headline, explanation and rows
 * follow the same decision.
 */
#include "scoring/DebriefEvidence.h"

#include <cmath>
#include <limits>

#include "scoring/FlightReviewCopy.h"

namespace jovra {
namespace {

using E = PilotRatingEligibility;

// Both limits must be reached before a change counts as firmer or gentler.
constexpr double kDirectionMinFpm = 50;
constexpr double kDirectionMinShare = 0.2;

// Rounded half away from zero; a finite but absurd reading saturates.
long long roundedFpm(double v) {
    const double r = std::round(v);
    // The bound lies just inside the range of long long, since casting a double beyond that range
    // is undefined.
    if (r >= 9.2e18) return std::numeric_limits<long long>::max();
    if (r <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(r);
}

// An empty optional equals neither value, so a landing with no reason set counts as within range.
bool outsideRange(const std::optional<E>& notScored) {
    return notScored == E::outsideScoringRange || notScored == E::approachOutsideScoringRange;
}

}  // namespace

std::string_view rawValue(DebriefDirection direction) {
    // With no default case, a compiler can warn when a new direction is not handled here.
    switch (direction) {
    case DebriefDirection::firmer: return "firmer";
    case DebriefDirection::gentler: return "gentler";
    case DebriefDirection::similar: return "similar";
    }
    return "";
}

std::string_view rawValue(DebriefFocus focus) {
    switch (focus) {
    case DebriefFocus::touchdownRate: return "touchdownRate";
    case DebriefFocus::buildComparableHistory: return "buildComparableHistory";
    case DebriefFocus::incompleteEvidence: return "incompleteEvidence";
    }
    return "";
}

// The identifier is not used; the result depends on the other arguments alone.
std::optional<DebriefEvidence> DebriefEvidence::make(const Uuid&, const std::optional<LandingRecord>& landing,
                                                     const std::optional<LandingRecord>& previous,
                                                     bool evidenceIncomplete,
                                                     std::optional<PilotRatingEligibility> eligibility) {
    return make(landing, previous, evidenceIncomplete, eligibility);
}

std::optional<DebriefEvidence> DebriefEvidence::make(const std::optional<LandingRecord>& landing,
                                                     const std::optional<LandingRecord>& previous,
                                                     bool evidenceIncomplete,
                                                     std::optional<PilotRatingEligibility> eligibility) {
    // Without a finite touchdown rate there is nothing to describe, so no evidence is made at all.
    if (!landing || !std::isfinite(landing->touchdownVsFpm)) return std::nullopt;
    DebriefEvidence e;
    e.aircraftICAO = landing->aircraftICAO;
    e.touchdownVsFpm = roundedFpm(landing->touchdownVsFpm);
    if (previous) e.previousTouchdownVsFpm = roundedFpm(previous->touchdownVsFpm);
    e.bounced = landing->bounced;
    e.evidenceIncomplete = evidenceIncomplete;
    // Stays empty both for an eligible landing and when no eligibility was given.
    if (eligibility && *eligibility != E::eligible) e.notScored = eligibility;

    // A landing outside the range gets no direction, though its previous rate stays filled in.
    // explanationFor relies on that pairing.
    if (previous && !outsideRange(e.notScored)) {
        const double v = landing->touchdownVsFpm;
        const double p = previous->touchdownVsFpm;
        // The share below divides by p, so a zero previous rate is settled here.
        if (p == 0 || !std::isfinite(p)) {
            e.touchdownDirection = DebriefDirection::similar;
        } else {
            // Compares magnitudes of the unrounded rates, as descent is negative. From -180 to
            // -250, d is 70 and the share 0.39: firmer. From -240 to -180, d is -60 and the share
            // 0.25: gentler.
            const double d = std::abs(v) - std::abs(p);
            // Both a real and a relative change: 60 fpm on 400 is only 15 %.
            if (std::abs(d) >= kDirectionMinFpm && std::abs(d) / std::abs(p) >= kDirectionMinShare)
                e.touchdownDirection = d > 0 ? DebriefDirection::firmer : DebriefDirection::gentler;
            else
                e.touchdownDirection = DebriefDirection::similar;
        }
    }

    // Being outside the range outranks all else. After that, a missing direction means there was
    // no previous landing, and only then does an incomplete recording affect the focus.
    if (outsideRange(e.notScored))
        e.focus = DebriefFocus::touchdownRate;
    else if (!e.touchdownDirection)
        e.focus = evidenceIncomplete ? DebriefFocus::incompleteEvidence : DebriefFocus::buildComparableHistory;
    else
        e.focus = *e.touchdownDirection == DebriefDirection::firmer ? DebriefFocus::touchdownRate
                                                                    : DebriefFocus::buildComparableHistory;
    return e;
}

// The order of the tests is the order of importance. An incomplete recording reaches the headline
// only when there is no direction; otherwise explanationFor still mentions it.
std::string DebriefText::headlineFor(const DebriefEvidence& e) {
    if (e.notScored == E::outsideScoringRange) return "Touchdown outside the rating\u2019s range.";
    if (e.notScored == E::approachOutsideScoringRange) return "Steep descent on final.";
    if (e.touchdownDirection == DebriefDirection::firmer) return "Firmer arrival.";
    if (e.touchdownDirection == DebriefDirection::gentler) return "Gentler arrival.";
    if (e.touchdownDirection == DebriefDirection::similar) return "Similar arrival.";
    if (e.evidenceIncomplete) return "Partial recording.";
    return "First comparable flight.";
}

std::string DebriefText::explanationFor(const DebriefEvidence& e) {
    using FlightReviewCopy::signedInteger;
    const std::string inAircraft = e.aircraftICAO ? " in the " + *e.aircraftICAO : "";
    const std::string now = signedInteger(e.touchdownVsFpm);
    std::string out;
    if (!e.previousTouchdownVsFpm) {
        out = "This is the first landing JOVRA has recorded" + inAircraft + ", at " + now + " FPM.";
    } else if (!e.touchdownDirection) {
        out = "Touchdown descent rate " + now + " FPM; previous landing" + inAircraft + " " +
              signedInteger(*e.previousTouchdownVsFpm) + " FPM.";
    } else {
        const char* verb = *e.touchdownDirection == DebriefDirection::firmer    ? "increased"
                           : *e.touchdownDirection == DebriefDirection::gentler ? "eased"
                                                                                : "held";
        out = std::string("Touchdown descent rate ") + verb + " to " + now + " FPM from " +
              signedInteger(*e.previousTouchdownVsFpm) + " FPM" + inAircraft + ".";
    }
    // These sentences are added to whichever form was chosen, each on its own condition.
    if (e.bounced == true) out += " The aeroplane left the ground again after first contact.";
    if (e.evidenceIncomplete) out += " Part of this recording is missing, so it describes what was captured.";
    return out;
}

namespace FlightReviewCopy {

std::string signedInteger(long long value) {
    // Zero takes the plus sign as well.
    if (value >= 0) return "+" + digits(value);
    // The magnitude of the smallest value does not fit; its digits are written directly.
    if (value == std::numeric_limits<long long>::min()) return std::string(kMinus) + "9223372036854775808";
    return std::string(kMinus) + digits(-value);
}

// The touchdown row is always there and comes first; the others appear only when their fact is
// known or true.
std::vector<std::string> debriefRows(const DebriefEvidence& e) {
    std::vector<std::string> rows{"Touchdown " + signedInteger(e.touchdownVsFpm) + " FPM"};
    if (e.previousTouchdownVsFpm) rows.push_back("Previous " + signedInteger(*e.previousTouchdownVsFpm) + " FPM");
    if (e.aircraftICAO) rows.push_back("Aircraft " + *e.aircraftICAO);
    if (e.bounced == true) rows.emplace_back("Left the ground again after first contact");
    if (e.evidenceIncomplete) rows.emplace_back("Recording incomplete");
    if (e.notScored) rows.emplace_back("Not counted toward Pilot Rating");
    return rows;
}

std::optional<std::string> notCountedNote(const DebriefEvidence& e) {
    if (!e.notScored) return std::nullopt;
    // The reason is worded from a default RatingConfiguration, not one from the caller. If there
    // is none, the closing sentence stands alone without a leading space.
    const std::string reason = notScoredReason(*e.notScored, RatingConfiguration{}).value_or("");
    return reason + (reason.empty() ? "" : " ") + "This flight doesn\u2019t count toward your Pilot Rating.";
}

}  // namespace FlightReviewCopy
}  // namespace jovra
