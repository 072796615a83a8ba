#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "flight/CheckpointWriter.h"
#include "flight/FlightPhaseMachine.h"
#include "flight/FlightRecord.h"
#include "flight/FlightRecordJson.h"
#include "flight/FlightStore.h"
#include "link/FlightSample.h"

namespace jovra {

// Records every flight on its own, from takeoff until a minute at a standstill after
// the landing: events, a running summary and a 1 Hz track, with a checkpoint file at
// once at takeoff, touchdown and landing settled, and every 10 s of sim time but at most
// one a second of wall time. A reset, replay or backwards sim clock cuts the flight short.
// At start-up a checkpoint left by an earlier run is stored and, when the first live
// samples show the same flight still going, recording continues in the same record.
// A checkpoint that cannot be read, or whose flight cannot be stored, is never
// overwritten: it is set aside in the support folder (orphans are stored at start-up).
// A finished flight the store refused (a full disk) stays in memory and is stored by
// retryUnstored once there is room.
//
// Not thread-safe: the owner makes every call, and reads every field, on one serial
// queue, passing samples in the order they were made. `onFlightSaved` runs on that
// queue, inside the call that stored the flight.
class FlightRecorder {
public:
    using Clock = std::function<WallDate()>;
    using IdMaker = std::function<Uuid()>;

    enum class ResumeDecision { replaying, earlierSimTime, unusable, otherAircraft, onGround, resume, wait };

    // A flight not saved for want of room, as it is told of: a finished one kept in
    // memory, or the one in the air whose latest checkpoint could not be written.
    struct UnstoredFlight {
        Uuid id;
        WallDate startedAt;
        std::optional<WallDate> endedAt;
        double simStartSec = 0;
        std::optional<double> simEndSec;
        bool inProgress = false;
        // Why it is not saved: the latest failed store, or the failed checkpoint in the air.
        std::error_code error;

        friend bool operator==(const UnstoredFlight&, const UnstoredFlight&) = default;
    };

    FlightRecorder(FlightStore store, Clock now, IdMaker makeID);
    FlightRecorder(const FlightRecorder&) = delete;
    FlightRecorder& operator=(const FlightRecorder&) = delete;

    static Uuid defaultMakeID() { return Uuid::random(); }

    // The most track points a flight keeps: about 20 hours at one a second; held with
    // the checkpoint's text of them, some 40 MB (bench_flight_store, FullTrack). Beyond
    // it the oldest points are thinned, as long as neighbours stay within 3 s of each
    // other (one every 2 to 3 s), and the recent part (with the approach) keeps one a
    // second, which holds a flight of 40 hours at the simulator's frame rates; a track
    // beyond that (or one a flood of samples makes) has the older half of its points
    // halved. So no flight outgrows memory or the largest file the store reads back.
    static constexpr std::size_t kMaxTrackPoints = 74'000;
    // The largest flight file the recorder writes: a full track at the longest text a
    // point takes, and 4 MB for the events (thousands of them) and the rest, some 37 MB.
    static constexpr std::uint64_t kMaxFileBytes = kMaxTrackPoints * kMaxTrackPointTextBytes + (4u << 20);
    // The most finished flights kept in memory for want of room in the store; beyond
    // it the oldest is given up (its checkpoint, if one was written, stays for a later
    // start), so a full disk under a flood of short flights cannot exhaust memory.
    static constexpr std::size_t kMaxUnstoredFlights = 16;

    // Monotonic wall seconds, which space the checkpoints; tests replace it.
    std::function<double()> wallSeconds;
    // This recorder's process, by which it tells the checkpoints of recorders that have
    // ended from those still writing theirs; tests give others.
    CheckpointWriter writer = CheckpointWriter::current();

    // Called with a stored flight: after storing it, when dropping a resume candidate
    // that was stored, and when a salvage finds the checkpoint's flight already stored.
    std::function<void(const FlightRecord&)> onFlightSaved;
    // Called with the error when storing a finished flight fails; once, until a flight is
    // stored again with every other finished flight, which is told by onStoreRecovered.
    std::function<void(std::error_code)> onStoreFailed;
    std::function<void()> onStoreRecovered;
    // Called after every write of the checkpoint of the flight in the air, with its error
    // (none when written).
    std::function<void(std::error_code)> onCheckpointWritten;

    // Before recording: the checkpoint goes under this writer's own name, for a recorder
    // that cannot hold the folder's lock and so may share the folder with another.
    void checkpointUnderOwnName();

    void ingest(const FlightSample& sample);
    // Once at start, before any sample: stores a checkpoint left behind and keeps it as
    // the resume candidate. Returns the flight when it was stored. Besides its own, it
    // takes up the lock holder's checkpoint and those of writers that have ended (the
    // newest flight of them is the candidate); one whose writer may still run is left to
    // it. A stop requested of the store ends it before its next file; what it did not
    // reach waits for the next start.
    std::optional<FlightRecord> recoverInProgressFlight();
    // Every few seconds while recording: takes up the checkpoints of writers that have
    // ended since the start, once a run each, as the start does: stored at once, and the
    // resume candidate while no flight is in the air here, so a flight that a recorder
    // left in the air goes on here when this one has the simulator next.
    void takeUpEndedWriters();
    // Writes the active flight's checkpoint now, whatever the spacing (quit).
    void writePendingCheckpoint();
    // Stores the finished flights the store refused before, oldest first; the owner
    // calls it every few seconds and at quit.
    void retryUnstored();
    // Finished flights waiting for room in the store.
    std::size_t unstoredCount() const { return unstored_.size(); }
    // Whether the last write failed, or flights still wait in memory since one did.
    bool storeFailing() const { return storeFailing_; }
    // Those, oldest first, then the active flight when its latest checkpoint failed:
    // quitting now would lose what it recorded since the last one written.
    std::vector<UnstoredFlight> unstoredFlights() const;
    // At quit, after the last retry: each finished flight still kept in memory is written
    // beside the checkpoint, where the next start stores it from (this helps when the
    // flights folder alone cannot be written); one that cannot be written there either
    // is logged as dropped, by id and times. So is the flight in progress when its last
    // checkpoint (the quit's) could not be written.
    void keepUnstoredForNextStart();
    // Standstill still needed to complete the active flight.
    std::optional<double> secondsToComplete() const;

    const std::optional<FlightRecord>& active() const { return active_; }
    const FlightPhaseMachine& machine() const { return machine_; }
    FlightPhase phase() const { return machine_.phase; }
    const std::optional<Uuid>& lastCompletedFlightID() const { return lastCompletedFlightID_; }
    const std::optional<FlightRecord>& resumeCandidate() const { return resumeCandidate_; }
    bool orphanedCheckpoint() const { return orphanedCheckpoint_; }
    const FlightStore& store() const { return store_; }

    // Whether a salvaged flight continues with a live sample at sim time t.
    static ResumeDecision checkResume(const FlightRecord& candidate, double t, std::optional<bool> onGround,
                                      const std::optional<std::string>& liveIcaoType, std::optional<bool> isReplaying);
    // Closes a record that did not complete: interrupted unless its last takeoff was
    // followed by a settled landing, ended at its last track point.
    static void finalise(FlightRecord& record);

private:
    struct IntervalPeak {
        double vsFpm = 0;
        double simTimeSec = 0;
    };
    struct Salvage {
        FlightRecord record;
        bool stored = false;
    };

    // Recording (one sample).
    void record(const FlightSample& s);
    void observeIntervalPeak(const FlightSample& s, double t);
    void appendEvent(FlightEventSnapshot::Kind kind, const FlightSample& s, double e);
    void handleTakeoff(const FlightSample& s, double e);
    void handleTouchdown(const FlightSample& s, double e);
    void handleLandingSettled(const FlightSample& s, double e);
    void checkRolloutRecontact(const FlightSample& s, bool wasAirborne, double t);
    void updateSummary(const FlightSample& s);
    void appendTrackPoint(const FlightSample& s, double t);
    void writeCheckpoint(double t);
    // Whether an event's checkpoint may be written now, taking it from the budget.
    bool takeEventCheckpoint(double now);
    void noteStore(std::error_code error);
    void noteCheckpoint(std::error_code error);
    // A sim time for the log, to a tenth of a second.
    static std::string simTimeText(double t);

    // Finishing, recovery and resume.
    void handleComplete(const FlightSample& s, double e);
    void cutShort();
    // Stores a flight that has left memory; on failure it waits in unstored_ and its
    // checkpoint becomes the orphan.
    bool storeFinishedFlight(const FlightRecord& record);
    // Removes the orphaned checkpoint, and the copies of it set aside, that hold no more
    // than the flight just stored.
    void dropCheckpointOf(const FlightRecord& stored);
    void clearFlightState();
    // Stores the flight of a checkpoint file and removes the file; sets an unreadable
    // checkpoint aside.
    std::optional<Salvage> salvage(const FlightStore& store, const std::filesystem::path& file);
    void storeOrphans(const FlightStore& store);
    // The stores of the writers without the lock that have ended, but for those taken
    // up before.
    std::vector<FlightStore> endedWriters();
    // Stores what `store`'s checkpoint and its copies hold; the newest flight of those
    // salvaged so far is `candidate`.
    void takeUp(const FlightStore& store, std::optional<Salvage>& candidate);
    void retryOrphan();
    void runResumeCheck(const FlightSample& s, double t);
    void adoptResumeCandidate(FlightRecord record, double t);
    void discardResumeCandidate();
    void notifySaved(const FlightRecord& record);

    std::optional<FlightRecord> active_;
    FlightPhaseMachine machine_;
    std::optional<Uuid> lastCompletedFlightID_;
    FlightStore store_;
    EncodedTrack checkpointTrack_;  // the active flight's track as last checkpointed
    Clock now_;
    IdMaker makeID_;
    std::optional<double> lastTrackSimTime_;
    std::optional<IntervalPeak> intervalPeak_;
    bool intervalObserved_ = true;
    std::optional<double> lastCheckpointSimTime_;
    std::optional<double> lastCheckpointWall_;
    bool checkpointDue_ = false;
    bool eventCheckpointDue_ = false;
    double eventBudget_ = 0;
    std::optional<double> eventBudgetWall_;
    std::vector<FlightRecord> unstored_;  // oldest first
    std::error_code unstoredError_;       // of the latest failed store of one of them
    bool storeFailing_ = false;
    std::error_code checkpointError_;  // of the active flight's latest checkpoint
    // Checkpoints set aside while their flights waited for room, by flight: they go once
    // the flight is stored.
    std::vector<std::pair<Uuid, std::filesystem::path>> setAsideCopies_;
    std::set<std::string> takenUp_;      // tags of the ended writers whose checkpoints were taken up
    std::vector<std::string> eventLog_;  // lines for the events of the sample being recorded
    std::optional<double> lastSampleSimTime_;
    std::optional<FlightRecord> resumeCandidate_;
    bool resumeCandidateSaved_ = false;
    bool orphanedCheckpoint_ = false;
    std::optional<double> rolloutRecontactSimTime_;
    std::optional<double> landingPeakG_;
    bool inLanding_ = false;
    std::optional<double> contactStartSimTime_;
    bool inSimPause_ = false;
    std::optional<double> resumeSettleUntil_;
    bool identityPending_ = false;
    std::optional<FlightSample> liftoffSample_;
    std::optional<std::string> lastLiveNearestIdent_;
};

}  // namespace jovra
