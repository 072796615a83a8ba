// FlightRecorder: the start-up salvage of checkpoints left behind, and resuming such a
// flight when it is still going.

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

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

std::optional<FlightRecorder::Salvage> FlightRecorder::salvage(const FlightStore& store,
                                                               const std::filesystem::path& file) {
    // A link (or anything else) planted at the name is never followed, nor removed.
    if (store.setAsideUnlessAFile(file)) return std::nullopt;
    auto loaded = store.loadLeftover(file);
    if (const auto* error = std::get_if<FlightStore::StoreError>(&loaded)) {
        // A damaged checkpoint, or one of a newer version, may still be worth something
        // to someone: out of the next flight's way, never deleted. A set-aside orphan
        // that cannot be read stays where it is.
        if (file == store.inProgressURL && store.hasInProgress())
            store.setAsideInProgress(error->kind == FlightStore::StoreError::Kind::unsupportedSchema ? "newer-version"
                                                                                                     : "unreadable");
        return std::nullopt;
    }
    FlightRecord record = std::move(std::get<FlightRecord>(loaded));
    const bool tookOff = std::any_of(record.events.begin(), record.events.end(),
                                     [](const FlightEventSnapshot& e) { return e.kind == Kind::takeoff; });
    if (!tookOff) {
        store.remove(file);
        return std::nullopt;
    }
    // The process may have stopped between storing a completed flight and removing its checkpoint.
    auto stored = store.load(store.fileFor(record.id));
    auto* flight = std::get_if<FlightRecord>(&stored);
    if (flight && flight->endedAt) {
        store.remove(file);
        notifySaved(*flight);
        return std::nullopt;
    }
    // A stored copy that holds all the checkpoint does (the flight was stored from memory
    // after a later checkpoint failed) is the better one: it stays as it is.
    if (flight && FlightStore::covers(*flight, record)) {
        store.remove(file);
        return Salvage{std::move(*flight), true};
    }
    // A flight that completed (one kept for the next start) is stored as it was.
    if (!record.endedAt) finalise(record);
    if (store.save(record)) return Salvage{std::move(record), false};
    store.remove(file);
    return Salvage{std::move(record), true};
}

void FlightRecorder::storeOrphans(const FlightStore& store) {
    for (const auto& file : store.orphans()) {
        if (store.stopRequested()) return;
        salvage(store, file);
    }
}

void FlightRecorder::retryOrphan() {
    auto salvaged = salvage(store_, store_.inProgressURL);
    if (salvaged && salvaged->stored) notifySaved(salvaged->record);
    // Still not stored: it moves out of the new flight's way, to be stored later, when
    // its flight is (or at a later start).
    if (store_.hasInProgress())
        if (auto kept = store_.setAsideInProgress(FlightStore::kOrphanReason); kept && salvaged)
            setAsideCopies_.emplace_back(salvaged->record.id, std::move(*kept));
    orphanedCheckpoint_ = store_.hasInProgress();
}

void FlightRecorder::checkpointUnderOwnName() { store_ = store_.withCheckpointOf(writer.tag()); }

std::vector<FlightStore> FlightRecorder::endedWriters() {
    std::vector<FlightStore> stores;
    for (const std::string& tag : store_.checkpointWriterTags()) {
        const FlightStore other = store_.withCheckpointOf(tag);
        if (other.inProgressURL != store_.inProgressURL && !takenUp_.contains(tag) &&
            writer.outlived(*CheckpointWriter::fromTag(tag))) {
            // Once a run: one that cannot be stored now waits for a later start.
            takenUp_.insert(tag);
            stores.push_back(other);
        }
    }
    return stores;
}

void FlightRecorder::takeUp(const FlightStore& store, std::optional<Salvage>& candidate) {
    // First the flights a write was cut off from: a checkpoint salvaged next then finds
    // its flight stored whole.
    store.storeLeftoverWrites(kMaxFileBytes, [this](const FlightRecord& record) { notifySaved(record); });
    storeOrphans(store);
    if (store.stopRequested()) return;
    auto salvaged = salvage(store, store.inProgressURL);
    if (!salvaged) return;
    if (!candidate) {
        candidate = std::move(salvaged);
        return;
    }
    // The newest flight may still be going; any other is told of as stored now.
    if (salvaged->record.startedAt > candidate->record.startedAt) std::swap(*candidate, *salvaged);
    if (salvaged->stored) notifySaved(salvaged->record);
}

std::optional<FlightRecord> FlightRecorder::recoverInProgressFlight() {
    // This one's own checkpoint first, then the lock holder's (whichever held it last),
    // then those of writers without the lock that have ended.
    std::vector<FlightStore> stores{store_};
    FlightStore holders = store_;
    holders.inProgressURL = FlightStore::inSupportFolder(store_.inProgressURL.parent_path()).inProgressURL;
    if (holders.inProgressURL != store_.inProgressURL) stores.push_back(holders);
    for (FlightStore& store : endedWriters()) stores.push_back(std::move(store));
    std::optional<Salvage> candidate;
    for (const FlightStore& store : stores) {
        if (store.stopRequested()) break;
        takeUp(store, candidate);
    }
    // Whatever still stands at the checkpoint's name is not to be overwritten.
    orphanedCheckpoint_ = store_.hasInProgress();
    if (!candidate) return std::nullopt;
    resumeCandidate_ = candidate->record;
    resumeCandidateSaved_ = candidate->stored;
    if (!candidate->stored) return std::nullopt;
    return std::move(candidate->record);
}

void FlightRecorder::takeUpEndedWriters() {
    const std::vector<FlightStore> ended = endedWriters();
    if (ended.empty()) return;
    // A resume candidate waiting already competes with theirs: the newest flight stays it.
    std::optional<Salvage> candidate;
    if (!active_ && resumeCandidate_) {
        candidate = Salvage{std::move(*resumeCandidate_), resumeCandidateSaved_};
        resumeCandidate_.reset();
    }
    for (const FlightStore& store : ended) takeUp(store, candidate);
    if (!candidate) return;
    // A flight of its own in the air goes on; the other's is told of as stored.
    if (active_) {
        if (candidate->stored) notifySaved(candidate->record);
        return;
    }
    resumeCandidate_ = std::move(candidate->record);
    resumeCandidateSaved_ = candidate->stored;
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
