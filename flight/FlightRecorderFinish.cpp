// FlightRecorder: how a flight ends (completion or cut short), and the finished flights
// that wait for room in the store.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "flight/FlightRecorder.h"

namespace jovra {

namespace {

using Kind = FlightEventSnapshot::Kind;

}  // namespace

// Works on a record already taken out of the recorder, from its events and track alone, so it
// serves a flight cut short as well as one salvaged from a file.
void FlightRecorder::finalise(FlightRecord& r) {
    // Searching from the end makes the latest of the two kinds decide: takeoff, landingSettled,
    // takeoff counts as interrupted although one landing settled, and so does a record with
    // neither event.
    const auto last = std::find_if(r.events.rbegin(), r.events.rend(), [](const FlightEventSnapshot& e) {
        return e.kind == Kind::takeoff || e.kind == Kind::landingSettled;
    });
    r.interrupted = last == r.events.rend() || last->kind != Kind::landingSettled;
    if (r.interrupted) r.arrivalIdent.reset();
    // An empty endedAt is what later tells a flight cut short from a completed one, in salvage and
    // in retryUnstored.
    r.endedAt.reset();
    if (!r.track.empty()) {
        r.simEndSec = r.track.back().simTimeSec;
        // A start at 1000 s and a last point at 4600 s give 3600 s. Without a track there is no
        // known end, so the duration is 0.
        r.summary.simDurationSec = *r.simEndSec - r.simStartSec;
    } else {
        r.simEndSec.reset();
        r.summary.simDurationSec = 0;
    }
    r.summary.trackSampleCount = static_cast<std::int64_t>(r.track.size());
}

void FlightRecorder::clearFlightState() {
    // Callers have moved the record out, which leaves the optional engaged with an emptied record;
    // only this reset makes later tests of active_ false. The wall-clock spacing and event budget
    // of checkpoints are left alone, so they carry over to the next flight.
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

// The record must not be a reference into active_, which is cleared here whether or not the save
// succeeds. Returns true only when the flight is in the store; telling onFlightSaved is left to
// the caller.
bool FlightRecorder::storeFinishedFlight(const FlightRecord& record) {
    const std::error_code error = store_.save(record);
    noteStore(error);
    clearFlightState();
    if (error) {
        std::fprintf(stderr, "JOVRA Desktop: flight %s could not be stored (%s); it is kept to try again\n",
                     record.id.text().c_str(), error.message().c_str());
        // With 16 already waiting, the front one goes before the new one is added, so the count
        // stays at 16.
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
        // The flight is saved while still in the list, so a failure leaves it at the front and the
        // order unchanged. The first failure ends the round, and later flights are not tried.
        const std::error_code error = store_.save(unstored_.front());
        noteStore(error);
        if (error) {
            unstoredError_ = error;
            return;
        }
        const FlightRecord record = std::move(unstored_.front());
        unstored_.erase(unstored_.begin());
        std::fprintf(stderr, "JOVRA Desktop: flight %s is stored\n", record.id.text().c_str());
        dropCheckpointOf(record);
        // A flight cut short has no endedAt and never becomes the last completed one. A flight in
        // the air, or an id already set, also takes precedence.
        if (!active_ && !lastCompletedFlightID_ && record.endedAt) lastCompletedFlightID_ = record.id;
        notifySaved(record);
    }
    // The calls inside the loop still see the flight just saved in the list, so this one, with the
    // list empty, is what reports recovery.
    noteStore({});  // every kept flight is stored now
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
        // A flight cut short or still in the air may lack simEndSec, so its last track point
        // stands in.
        if (!end && !r.track.empty()) end = r.track.back().simTimeSec;
        return "flight " + r.id.text() + " (started " + formatInternetDate(r.startedAt) + ", ended " +
               (r.endedAt ? formatInternetDate(*r.endedAt) : std::string("-")) + ", sim time " +
               simTimeText(r.simStartSec) + " to " + (end ? simTimeText(*end) : std::string("?")) + " s)";
    };
    // Unlike a retry, a failure here does not end the loop: each flight gets its own attempt.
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
    // Flights that could not be written leave memory too, so nothing remains to retry after this
    // call.
    unstored_.clear();
    if (active_ && checkpointError_) {
        const std::string line =
            "JOVRA Desktop: " + describe(*active_) + " is dropped: it is in progress and could not be written (" +
            checkpointError_.message() + "); the next start finds no more of it than an earlier checkpoint held\n";
        std::fputs(line.c_str(), stderr);
    }
}

void FlightRecorder::dropCheckpointOf(const FlightRecord& stored) {
    // A copy that holds more than the stored flight (it never should) stays for a start.
    const auto heldBy = [&](const std::filesystem::path& file) {
        const auto loaded = store_.loadLeftover(file);
        const auto* copy = std::get_if<FlightRecord>(&loaded);
        // A file that does not load as a record yields false and is therefore left in place.
        return copy && copy->id == stored.id && FlightStore::covers(stored, *copy);
    };
    std::erase_if(setAsideCopies_, [&](const auto& copy) {
        if (copy.first != stored.id) return false;
        if (heldBy(copy.second)) store_.remove(copy.second);
        // The entry is forgotten even when its file stays, since no later store of this flight
        // will come back for it.
        return true;
    });
    // With no orphan, the file at the checkpoint's name may be the active flight's own and must
    // not be touched.
    if (!orphanedCheckpoint_) return;
    if (heldBy(store_.inProgressURL)) store_.removeInProgress();
    // Another flight's checkpoint stays the orphan, salvaged at the next takeoff.
    orphanedCheckpoint_ = store_.hasInProgress();
}

void FlightRecorder::noteStore(std::error_code error) {
    if (!error) {
        // Failing until every flight kept in memory is stored too.
        if (storeFailing_ && unstored_.empty()) {
            storeFailing_ = false;
            if (onStoreRecovered) onStoreRecovered();
        }
        return;
    }
    // Repeated failures, such as a retry every few seconds on a full disk, stay silent after the
    // first.
    if (storeFailing_) return;
    storeFailing_ = true;
    if (onStoreFailed) onStoreFailed(error);
}

void FlightRecorder::noteCheckpoint(std::error_code error) {
    if (onCheckpointWritten) onCheckpointWritten(error);
}

void FlightRecorder::handleComplete(const FlightSample& s, double e) {
    // Cleared before the store is tried, so a failed save leaves no completed id until
    // retryUnstored sets it.
    lastCompletedFlightID_.reset();
    if (!active_) return;
    appendEvent(Kind::complete, s, e);
    FlightRecord record = std::move(*active_);
    record.endedAt = now_();
    record.simEndSec = e;
    if (s.nearestAirportIdent) record.arrivalIdent = s.nearestAirportIdent;
    // The end is the completing event's time, not the last track point that finalise uses.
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
    // There is no current sample here, so the arrival comes from the last identifier remembered,
    // and only when the landing had settled.
    if (!record.interrupted && lastLiveNearestIdent_) record.arrivalIdent = lastLiveNearestIdent_;
    // Should the store fail, the checkpoint then holds the finished record for a later
    // salvage, unless an orphan still holds it.
    if (!orphanedCheckpoint_) noteCheckpoint(store_.writeInProgress(record, checkpointTrack_));
    // This follows the checkpoint write because it clears checkpointTrack_, and on success removes
    // the file just written.
    if (storeFinishedFlight(record)) notifySaved(record);
}

}  // namespace jovra
