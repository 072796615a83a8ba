// FlightRecorder: how a flight ends (completion or cut short), start-up salvage of a
// checkpoint left behind, and resuming that flight when it is still going.

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "flight/FlightRecorder.h"

namespace jovra {

namespace {

using Kind = FlightEventSnapshot::Kind;

constexpr double kResumeToleranceSec = 1;

// An ICAO type for comparison: without surrounding white space, in upper case.
icu::UnicodeString comparableType(const std::string& text) {
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    std::int32_t begin = 0;
    std::int32_t end = u.length();
    while (begin < end && u_isUWhiteSpace(u.char32At(begin))) begin = u.moveIndex32(begin, 1);
    while (end > begin) {
        const std::int32_t previous = u.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(u.char32At(previous))) break;
        end = previous;
    }
    icu::UnicodeString trimmed(u, begin, end - begin);
    trimmed.toUpper(icu::Locale::getRoot());
    return trimmed;
}

}  // namespace

void FlightRecorder::finalise(FlightRecord& r) {
    const auto last = std::find_if(r.events.rbegin(), r.events.rend(), [](const FlightEventSnapshot& e) {
        return e.kind == Kind::takeoff || e.kind == Kind::landingSettled;
    });
    r.interrupted = last == r.events.rend() || last->kind != Kind::landingSettled;
    if (r.interrupted) r.arrivalIdent.reset();
    r.endedAt.reset();
    if (!r.track.empty()) {
        r.simEndSec = r.track.back().simTimeSec;
        r.summary.simDurationSec = *r.simEndSec - r.simStartSec;
    } else {
        r.simEndSec.reset();
        r.summary.simDurationSec = 0;
    }
    r.summary.trackSampleCount = static_cast<std::int64_t>(r.track.size());
}

void FlightRecorder::clearFlightState() {
    active_.reset();
    checkpointTrack_ = {};  // a long flight's text is megabytes
    checkpointError_.clear();
    lastTrackSimTime_.reset();
    intervalPeak_.reset();
    intervalObserved_ = true;
    lastCheckpointSimTime_.reset();
    checkpointDue_ = false;
    eventCheckpointDue_ = false;
    landingPeakG_.reset();
    inLanding_ = false;
    identityPending_ = false;
    rolloutRecontactSimTime_.reset();
    lastLiveNearestIdent_.reset();
}

void FlightRecorder::notifySaved(const FlightRecord& record) {
    if (onFlightSaved) onFlightSaved(record);
}

bool FlightRecorder::storeFinishedFlight(const FlightRecord& record) {
    const std::error_code error = store_.save(record);
    noteWrite(error);
    clearFlightState();
    if (error) {
        std::fprintf(stderr, "JOVRA Desktop: flight %s could not be stored (%s); it is kept to try again\n",
                     record.id.text().c_str(), error.message().c_str());
        if (unstored_.size() >= kMaxUnstoredFlights) {
            std::fprintf(stderr, "JOVRA Desktop: flight %s is no longer kept to try again\n",
                         unstored_.front().id.text().c_str());
            unstored_.erase(unstored_.begin());
        }
        unstored_.push_back(record);
        unstoredError_ = error;
        // Until it is stored, its checkpoint on disk is what a crash would leave to salvage.
        orphanedCheckpoint_ = true;
        return false;
    }
    // An older orphan that could not be moved aside still holds the file.
    if (!orphanedCheckpoint_) store_.removeInProgress();
    return true;
}

void FlightRecorder::retryUnstored() {
    if (unstored_.empty()) return;
    while (!unstored_.empty()) {
        const std::error_code error = store_.save(unstored_.front());
        noteWrite(error);
        if (error) {
            unstoredError_ = error;
            return;
        }
        const FlightRecord record = std::move(unstored_.front());
        unstored_.erase(unstored_.begin());
        std::fprintf(stderr, "JOVRA Desktop: flight %s is stored\n", record.id.text().c_str());
        dropCheckpointOf(record.id);
        if (!active_ && !lastCompletedFlightID_ && record.endedAt) lastCompletedFlightID_ = record.id;
        notifySaved(record);
    }
    noteWrite({});  // every kept flight is stored now
}

std::vector<FlightRecorder::UnstoredFlight> FlightRecorder::unstoredFlights() const {
    std::vector<UnstoredFlight> flights;
    for (const FlightRecord& r : unstored_)
        flights.push_back({r.id, r.startedAt, r.endedAt, r.simStartSec, r.simEndSec, false, unstoredError_});
    if (active_ && checkpointError_) {
        const FlightRecord& r = *active_;
        const std::optional<double> last =
            r.track.empty() ? std::nullopt : std::optional<double>(r.track.back().simTimeSec);
        flights.push_back({r.id, r.startedAt, std::nullopt, r.simStartSec, last, true, checkpointError_});
    }
    return flights;
}

void FlightRecorder::keepUnstoredForNextStart() {
    const auto describe = [](const FlightRecord& r) {
        std::optional<double> end = r.simEndSec;
        if (!end && !r.track.empty()) end = r.track.back().simTimeSec;
        return "flight " + r.id.text() + " (started " + formatInternetDate(r.startedAt) + ", ended " +
               (r.endedAt ? formatInternetDate(*r.endedAt) : std::string("-")) + ", sim time " +
               simTimeText(r.simStartSec) + " to " + (end ? simTimeText(*end) : std::string("?")) + " s)";
    };
    for (const FlightRecord& record : unstored_) {
        const std::error_code error = store_.writeOrphan(record);
        if (!error) {
            std::fprintf(stderr,
                         "JOVRA Desktop: flight %s is kept beside the checkpoint, to be stored at the next start\n",
                         record.id.text().c_str());
            continue;
        }
        const std::string line =
            "JOVRA Desktop: " + describe(record) + " is dropped: it could not be stored (" + error.message() + ")\n";
        std::fputs(line.c_str(), stderr);
    }
    unstored_.clear();
    if (active_ && checkpointError_) {
        const std::string line =
            "JOVRA Desktop: " + describe(*active_) + " is dropped: it is in progress and could not be written (" +
            checkpointError_.message() + "); the next start finds no more of it than an earlier checkpoint held\n";
        std::fputs(line.c_str(), stderr);
    }
}

void FlightRecorder::dropCheckpointOf(const Uuid& stored) {
    if (!orphanedCheckpoint_) return;
    const auto loaded = store_.loadLeftover(store_.inProgressURL);
    if (const auto* checkpoint = std::get_if<FlightRecord>(&loaded); checkpoint && checkpoint->id == stored)
        store_.removeInProgress();
    // Another flight's checkpoint stays the orphan, salvaged at the next takeoff.
    orphanedCheckpoint_ = store_.hasInProgress();
}

void FlightRecorder::noteWrite(std::error_code error) {
    if (!error) {
        // Failing until every flight kept in memory is stored too: a small checkpoint that
        // fits on a nearly full disk does not yet mean flights are saved.
        if (storeFailing_ && unstored_.empty()) {
            storeFailing_ = false;
            if (onStoreRecovered) onStoreRecovered();
        }
        return;
    }
    if (storeFailing_) return;
    storeFailing_ = true;
    if (onStoreFailed) onStoreFailed(error);
}

void FlightRecorder::handleComplete(const FlightSample& s, double e) {
    lastCompletedFlightID_.reset();
    if (!active_) return;
    appendEvent(Kind::complete, s, e);
    FlightRecord record = std::move(*active_);
    record.endedAt = now_();
    record.simEndSec = e;
    if (s.nearestAirportIdent) record.arrivalIdent = s.nearestAirportIdent;
    record.summary.simDurationSec = e - record.simStartSec;
    record.summary.trackSampleCount = static_cast<std::int64_t>(record.track.size());
    if (!storeFinishedFlight(record)) return;
    lastCompletedFlightID_ = record.id;
    notifySaved(record);
}

void FlightRecorder::cutShort() {
    if (!active_) return;
    FlightRecord record = std::move(*active_);
    finalise(record);
    if (!record.interrupted && lastLiveNearestIdent_) record.arrivalIdent = lastLiveNearestIdent_;
    // Should the store fail, the checkpoint then holds the finished record for a later
    // salvage, unless an orphan still holds it.
    if (!orphanedCheckpoint_) noteWrite(store_.writeInProgress(record, checkpointTrack_));
    if (storeFinishedFlight(record)) notifySaved(record);
}

std::optional<FlightRecorder::Salvage> FlightRecorder::salvage(const std::filesystem::path& file) {
    // A link (or anything else) planted at the name is never followed, nor removed.
    if (store_.setAsideUnlessAFile(file)) return std::nullopt;
    auto loaded = store_.loadLeftover(file);
    if (const auto* error = std::get_if<FlightStore::StoreError>(&loaded)) {
        // A damaged checkpoint, or one of a newer version, may still be worth something
        // to someone: out of the next flight's way, never deleted. A set-aside orphan
        // that cannot be read stays where it is.
        if (file == store_.inProgressURL && store_.hasInProgress())
            store_.setAsideInProgress(error->kind == FlightStore::StoreError::Kind::unsupportedSchema ? "newer-version"
                                                                                                      : "unreadable");
        return std::nullopt;
    }
    FlightRecord record = std::move(std::get<FlightRecord>(loaded));
    const bool tookOff = std::any_of(record.events.begin(), record.events.end(),
                                     [](const FlightEventSnapshot& e) { return e.kind == Kind::takeoff; });
    if (!tookOff) {
        store_.remove(file);
        return std::nullopt;
    }
    // The process may have stopped between storing a completed flight and removing its checkpoint.
    auto stored = store_.load(store_.fileFor(record.id));
    auto* flight = std::get_if<FlightRecord>(&stored);
    if (flight && flight->endedAt) {
        store_.remove(file);
        notifySaved(*flight);
        return std::nullopt;
    }
    // A stored copy that holds all the checkpoint does (the flight was stored from memory
    // after a later checkpoint failed) is the better one: it stays as it is.
    if (flight && FlightStore::covers(*flight, record)) {
        store_.remove(file);
        return Salvage{std::move(*flight), true};
    }
    // A flight that completed (one kept for the next start) is stored as it was.
    if (!record.endedAt) finalise(record);
    if (store_.save(record)) return Salvage{std::move(record), false};
    store_.remove(file);
    return Salvage{std::move(record), true};
}

void FlightRecorder::storeOrphans() {
    for (const auto& file : store_.orphans()) {
        if (store_.stopRequested()) return;
        salvage(file);
    }
}

void FlightRecorder::retryOrphan() {
    if (auto salvaged = salvage(store_.inProgressURL); salvaged && salvaged->stored) notifySaved(salvaged->record);
    // Still not stored: it moves out of the new flight's way, to be stored at a later start.
    if (store_.hasInProgress()) store_.setAsideInProgress(FlightStore::kOrphanReason);
    orphanedCheckpoint_ = store_.hasInProgress();
}

std::optional<FlightRecord> FlightRecorder::recoverInProgressFlight() {
    // First the flights a write was cut off from: a checkpoint salvaged next then finds
    // its flight stored whole.
    store_.storeLeftoverWrites(kMaxFileBytes, [this](const FlightRecord& record) { notifySaved(record); });
    storeOrphans();
    auto salvaged = store_.stopRequested() ? std::nullopt : salvage(store_.inProgressURL);
    // Whatever still stands at the checkpoint's name is not to be overwritten.
    orphanedCheckpoint_ = store_.hasInProgress();
    if (!salvaged) return std::nullopt;
    resumeCandidate_ = salvaged->record;
    resumeCandidateSaved_ = salvaged->stored;
    if (!salvaged->stored) return std::nullopt;
    return std::move(salvaged->record);
}

FlightRecorder::ResumeDecision FlightRecorder::checkResume(const FlightRecord& candidate, double t,
                                                           std::optional<bool> onGround,
                                                           const std::optional<std::string>& liveIcaoType,
                                                           std::optional<bool> isReplaying) {
    std::optional<double> end = candidate.simEndSec;
    if (!end && !candidate.track.empty()) end = candidate.track.back().simTimeSec;
    if (!end || !std::isfinite(*end)) return ResumeDecision::unusable;
    if (isReplaying == true) return ResumeDecision::replaying;
    if (candidate.aircraftICAO && liveIcaoType) {
        const icu::UnicodeString recorded = comparableType(*candidate.aircraftICAO);
        const icu::UnicodeString live = comparableType(*liveIcaoType);
        if (!recorded.isEmpty() && !live.isEmpty() && recorded != live) return ResumeDecision::otherAircraft;
    }
    if (!std::isfinite(t) || !onGround) return ResumeDecision::wait;
    if (*onGround) return ResumeDecision::onGround;
    return t >= *end - kResumeToleranceSec ? ResumeDecision::resume : ResumeDecision::earlierSimTime;
}

void FlightRecorder::runResumeCheck(const FlightSample& s, double t) {
    const std::optional<std::string> liveType = s.identity ? s.identity->icaoType : std::nullopt;
    const std::optional<bool> replaying = s.state.run ? std::optional<bool>(s.state.run->isReplaying) : std::nullopt;
    switch (checkResume(*resumeCandidate_, t, s.state.onGround, liveType, replaying)) {
    case ResumeDecision::wait: return;
    case ResumeDecision::resume: {
        FlightRecord record = std::move(*resumeCandidate_);
        resumeCandidate_.reset();
        resumeCandidateSaved_ = false;
        adoptResumeCandidate(std::move(record), t);
        return;
    }
    default: discardResumeCandidate(); return;
    }
}

void FlightRecorder::adoptResumeCandidate(FlightRecord record, double t) {
    record.interrupted = false;
    record.endedAt.reset();
    record.simEndSec.reset();
    record.summary.hadTelemetryGap = true;
    lastTrackSimTime_ = record.track.empty() ? std::nullopt : std::optional<double>(record.track.back().simTimeSec);
    active_ = std::move(record);
    inLanding_ = false;
    landingPeakG_.reset();
    identityPending_ = false;
    lastSampleSimTime_ = t;
    lastCheckpointSimTime_ = t;
    intervalPeak_.reset();
    intervalObserved_ = false;
    orphanedCheckpoint_ = false;
}

void FlightRecorder::discardResumeCandidate() {
    if (!resumeCandidate_) return;
    const bool saved = resumeCandidateSaved_;
    FlightRecord candidate = std::move(*resumeCandidate_);
    resumeCandidate_.reset();
    resumeCandidateSaved_ = false;
    if (saved) notifySaved(candidate);
}

}  // namespace jovra
