/*
 * Composes the sentences and captions around one flight's review from its debrief and profile.
 * Missing data is worded case by case: some parts are dropped, others read as dashes or as a note.
 * Marker times pass through the profile's elapsed() before they are formatted, whereas the
 * debrief's duration is already a length and is formatted directly. The functions keep no state,
 * and the current time is passed in where a date is worded.
 */
#include "review/FlightDetailsText.h"

#include <cmath>

#include "scoring/FlightReviewCopy.h"

namespace jovra::FlightDetailsText {

namespace C = FlightReviewCopy;

namespace {
bool missingOrEmpty(const std::optional<std::string>& ident) { return !ident || ident->empty(); }

// The separator depends on the text built so far, so empty parts at the front leave no stray
// separator.
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : separator) + part;
    return out;
}
}  // namespace

std::string backHelp(const std::string& backTitle) {
    // The title is compared with the exact text, so a differently cased one leads to the review
    // wording.
    return std::string("Back to ") + (backTitle == "HISTORY" ? "Flight History" : "Pilot Review");
}

std::string aircraft(const FlightDebrief& debrief) { return C::aircraft(debrief.aircraftICAO, debrief.aircraftTail); }

RouteIdent routeIdent(const std::optional<std::string>& ident) {
    // The two fields test different things: no ident gives dashes and false, an empty one gives
    // dashes and true, and "EGLL" gives its own text and true.
    return {missingOrEmpty(ident) ? std::string("\u2014\u2014") : *ident, ident.has_value()};
}

std::string timeAndDistance(const FlightDebrief& debrief) {
    std::string text = C::hoursMinutes(debrief.simDurationSec) + " MIN";
    // An absent distance drops the whole part, while one that is not finite keeps its place with
    // the missing mark. Skipped segments turn a finite distance into a minimum, so 120 miles with
    // one skipped segment reads "≥ 120 NM".
    if (debrief.distanceNm) {
        text += C::kSeparator;
        if (std::isfinite(*debrief.distanceNm))
            text += (debrief.skippedSegmentCount >= 1 ? "\u2265 " : "") + C::number(debrief.distanceNm);
        else
            text += C::kMissing;
        text += " NM";
    }
    return text;
}

std::string startedText(const FlightDebrief& debrief, WallDate now, const ReviewDateFormat& dates) {
    return C::dayAndTime(debrief.startedAt, now, dates);
}

std::string headerDetail(const FlightDebrief& debrief, WallDate now, const ReviewDateFormat& dates) {
    std::string text = timeAndDistance(debrief);
    text += C::kSeparator;
    return text + startedText(debrief, now, dates);
}

std::optional<std::string> arrivalNote(const FlightDebrief& debrief) {
    // An interrupted flight gets no note here, since banner() already says that its recording is
    // incomplete.
    if (missingOrEmpty(debrief.arrivalIdent) && !debrief.interrupted) return "Arrival airport not recorded";
    return std::nullopt;
}

std::optional<Banner> banner(const FlightDebrief& debrief) {
    if (!debrief.interrupted && !debrief.hadTelemetryGap && debrief.skippedSegmentCount <= 0) return std::nullopt;
    // Interruption wins the title when several conditions hold. Skipped segments alone also come
    // under the telemetry gap title.
    return Banner{debrief.interrupted ? "Incomplete recording. " : "Telemetry gap. ", C::recordingNotes(debrief)};
}

std::vector<FlightProfile::Caption> chartCaptions(const FlightProfile& profile, const FlightDebrief& debrief) {
    const auto at = [&profile](const char* prefix, const std::optional<FlightProfile::Marker>& marker) {
        // Naming the optional type in one branch gives the conditional a type that std::nullopt
        // can convert to.
        return marker ? std::optional<std::string>(prefix + C::duration(profile.elapsed(marker->t))) : std::nullopt;
    };
    const auto end =
        debrief.interrupted ? std::optional<std::string>("ENDED " + C::duration(debrief.simDurationSec)) : std::nullopt;
    return profile.captions(at("T/O ", profile.takeoff), at("TDN ", profile.touchdown), end);
}

std::string profileCaption(const FlightProfile& profile, std::optional<double> scrubT) {
    if (!scrubT) return "ALT FT IND \u00b7 SIM TIME";
    // The caption snaps to the nearest point within the tolerance and shows that point's time, not
    // the scrub time. Scrubbing at 100 with the nearest point at 103 shows the time and altitude
    // of 103; with the nearest at 105 it shows the time of 100 and no data.
    const auto p = profile.nearestPoint(*scrubT, kScrubToleranceSec);
    if (!p) return C::duration(profile.elapsed(*scrubT)) + " \u00b7 NO DATA";
    // data() hands over a bare pointer, so kSeparator has to stay null-terminated.
    return C::duration(profile.elapsed(p->t)) + C::kSeparator.data() + C::number(p->altFt) + " FT IND";
}

std::string profileSummary(const FlightProfile& profile, const FlightDebrief& debrief) {
    // Parts are added only when known, for example "Indicated altitude over simulator time;
    // touchdown at 12:04; one telemetry gap."
    std::vector<std::string> parts{"Indicated altitude over simulator time"};
    if (profile.takeoff) parts.push_back("takeoff at " + C::duration(profile.elapsed(profile.takeoff->t)));
    if (debrief.maxAltFt) parts.push_back("peak " + C::number(debrief.maxAltFt) + " feet indicated");
    if (profile.touchdown) parts.push_back("touchdown at " + C::duration(profile.elapsed(profile.touchdown->t)));
    if (debrief.interrupted) parts.push_back("recording ended at " + C::duration(debrief.simDurationSec));
    if (profile.gaps.size() == 1)
        parts.push_back("one telemetry gap");
    else if (profile.gaps.size() > 1)
        parts.push_back(C::digits(static_cast<long long>(profile.gaps.size())) + " telemetry gaps");
    return joined(parts, "; ") + ".";
}

ReplayButton replayButton(const FlightDebrief& debrief) {
    // The same touchdown test decides in details() whether the replay is built around a touchdown
    // time, so the wording matches what is played.
    if (debrief.touchdown)
        return {"Play back the minute before touchdown and the landing",
                "Plays back the minute before touchdown and the landing."};
    return {"Play back the end of the recording", "Plays back the end of the recording."};
}

std::string replayTitle(const FlightDebrief& debrief) {
    std::string title = aircraft(debrief);
    if (debrief.arrivalIdent) title += std::string(C::kSeparator) + *debrief.arrivalIdent;
    return title;
}

}  // namespace jovra::FlightDetailsText
