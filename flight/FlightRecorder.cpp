#include "flight/FlightRecorder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "sys/dispatch/Uptime.h"

namespace jovra {

namespace {

using Kind = FlightEventSnapshot::Kind;
using EventKind = FlightPhaseMachine::Event::Kind;

constexpr double kClockBackTolerance = 0.5;
constexpr double kSettleAfterPauseSec = 2;
constexpr double kGapSec = 2;
constexpr double kUnobservedStepSec = 0.5;
constexpr double kTrackSpacingSec = 1;
constexpr double kCheckpointSpacingSec = 10;
constexpr double kCheckpointWallSpacingSec = 1;
// Event checkpoints are written at once, as long as this budget lasts; it refills by
// one a second. A flight has a handful of events, a bounced landing a few more; only
// a flood of them falls back to the once-a-second spacing.
constexpr double kEventCheckpointBurst = 6;
constexpr double kPeakGWindowSec = 1;
constexpr std::size_t kLoggedEventsPerFlight = 32;
// Thinning keeps neighbouring points at most this far apart while it can: the scoring
// takes a longer step for a break in the data.
constexpr double kThinnedSpacingSec = 3;
// The most recent points (the approach) are never thinned to make room, ten minutes at
// one a second. The rest thins to 3 s where points are whole seconds apart; at the
// simulator's own frames a point comes a frame after the second, so three steps pass 3 s
// and only every other point can go: about one point every 2 s, and 40 hours take some
// 72,000 points.
constexpr std::size_t kFullRateTailPoints = 600;
constexpr std::size_t kThinningStepPoints = FlightRecorder::kMaxTrackPoints / 64;

// The stored form of a sample at time `at`; the telemetry's 32-bit values widened.
TrackSample trackSample(const FlightSample& s, double at) {
    const FlightTelemetry& tm = s.telemetry;
    TrackSample p;
    p.simTimeSec = at;
    p.lat = tm.latDeg;
    p.lon = tm.lonDeg;
    p.altFt = tm.altFt;
    p.aglFt = s.state.aglFt;
    p.iasKt = tm.iasKt;
    p.gsKt = tm.gsKt;
    p.vsFpm = tm.vsFpm;
    p.hdgMagDeg = tm.hdgMagDeg;
    if (tm.trackTrueDeg) p.trackTrueDeg = *tm.trackTrueDeg;
    p.onGround = s.state.onGround;
    return p;
}

// The point after a dropped one now covers both intervals: it keeps the larger peak
// (the earlier of equal ones), or none unless both intervals were observed.
void joinPeak(const TrackSample& gone, TrackSample& next) {
    if (!gone.vsPeakFpm || !next.vsPeakFpm) {
        next.vsPeakFpm.reset();
        next.vsPeakSimTimeSec.reset();
    } else if (std::fabs(*gone.vsPeakFpm) >= std::fabs(*next.vsPeakFpm)) {
        next.vsPeakFpm = gone.vsPeakFpm;
        next.vsPeakSimTimeSec = gone.vsPeakSimTimeSec;
    }
}

// Drops up to `wanted` points, oldest first, each only when the points either side of
// it stay within kThinnedSpacingSec of each other, and none of the last
// kFullRateTailPoints; returns how many went. At one point a second the oldest part
// becomes one point every 3 s while the recent part keeps every second.
std::size_t thinKeepingNeighboursClose(std::vector<TrackSample>& track, std::size_t wanted) {
    if (track.size() <= kFullRateTailPoints + 1) return 0;
    const std::size_t end = track.size() - kFullRateTailPoints;  // before it, points may go
    std::size_t kept = 1;
    std::size_t dropped = 0;
    for (std::size_t i = 1; i < track.size(); ++i) {
        if (dropped < wanted && i < end && track[i + 1].simTimeSec - track[kept - 1].simTimeSec <= kThinnedSpacingSec) {
            joinPeak(track[i], track[i + 1]);
            ++dropped;
            continue;
        }
        if (kept != i) track[kept] = track[i];
        ++kept;
    }
    track.resize(kept);
    return dropped;
}

// Drops every other point of the older half of the track: only for a track whose points
// are already that far apart (a flood of samples, or a flight of days), so the bound holds.
void thinOlderHalf(std::vector<TrackSample>& track) {
    const std::size_t half = track.size() / 2;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < track.size(); ++i) {
        if (i < half && i % 2 == 1) {
            joinPeak(track[i], track[i + 1]);
            continue;
        }
        track[kept++] = track[i];
    }
    track.resize(kept);
}

// Makes room in a full track. Each pass frees a good number of points, so a track
// that stays full is not copied again with every sample.
void thin(std::vector<TrackSample>& track) {
    if (thinKeepingNeighboursClose(track, kThinningStepPoints) < kThinningStepPoints) thinOlderHalf(track);
}

}  // namespace

FlightRecorder::FlightRecorder(FlightStore store, Clock now, IdMaker makeID)
    : wallSeconds(uptime), store_(std::move(store)), now_(std::move(now)), makeID_(std::move(makeID)) {}

std::optional<double> FlightRecorder::secondsToComplete() const {
    if (!active_) return std::nullopt;
    return machine_.secondsToComplete();
}

void FlightRecorder::ingest(const FlightSample& s) {
    record(s);
    // Events are logged once the checkpoint that holds them is written, so a line in the
    // log means the event is on disk (unless its write failed, which is told apart).
    for (const std::string& line : eventLog_) std::fputs(line.c_str(), stderr);
    eventLog_.clear();
}

void FlightRecorder::record(const FlightSample& s) {
    const FlightState& state = s.state;
    // A sim time that is not finite would defeat every spacing rule (one track point per
    // sample, checkpoints on every sample), so it counts as missing.
    std::optional<double> simTime = state.simTimeSec;
    if (simTime && !std::isfinite(*simTime)) simTime.reset();
    const std::optional<bool> isReplaying = state.run ? std::optional<bool>(state.run->isReplaying) : std::nullopt;

    const auto event = machine_.update({state.onGround, state.aglFt, double(s.telemetry.gsKt), simTime, isReplaying});
    if (!simTime) return;
    const double t = *simTime;

    const bool wasAirborne = liftoffSample_.has_value();
    if (state.onGround == true) {
        liftoffSample_.reset();
    } else if (state.onGround == false && !liftoffSample_) {
        liftoffSample_ = s;
    }

    // Adopting a resumed flight moves the last sample time to this sample's own time; the
    // frozen-clock test must still compare with the sample before, or every resumed
    // flight would start with a pause that never happened.
    const std::optional<double> previousSampleSimTime = lastSampleSimTime_;
    if (resumeCandidate_ && !active_) runResumeCheck(s, t);

    if ((event && event->kind == EventKind::reset) ||
        (lastSampleSimTime_ && t < *lastSampleSimTime_ - kClockBackTolerance) || isReplaying == true)
        cutShort();

    const bool paused = (state.run && state.run->isPaused) || (previousSampleSimTime && *previousSampleSimTime == t);
    bool counted = false;
    if (paused) {
        if (!inSimPause_) {
            inSimPause_ = true;
            if (active_) {
                if (!active_->simPauses) active_->simPauses.emplace();
                active_->simPauses->push_back(t);
            }
        }
    } else {
        if (inSimPause_) {
            inSimPause_ = false;
            resumeSettleUntil_ = t + kSettleAfterPauseSec;
        }
        counted = !(resumeSettleUntil_ && *resumeSettleUntil_ > t);
    }

    if (active_ && lastSampleSimTime_) {
        const double d = t - *lastSampleSimTime_;
        if (d > kGapSec) active_->summary.hadTelemetryGap = true;
        if (d > kUnobservedStepSec) intervalObserved_ = false;
    }
    lastSampleSimTime_ = t;

    const bool wasActive = active_.has_value();
    if (active_) {
        if (counted) {
            observeIntervalPeak(s, t);
        } else {
            intervalObserved_ = false;
        }
    }

    if (event) {
        switch (event->kind) {
        case EventKind::takeoff: handleTakeoff(s, event->simTimeSec); break;
        case EventKind::touchdown: handleTouchdown(s, event->simTimeSec); break;
        case EventKind::landingSettled: handleLandingSettled(s, event->simTimeSec); break;
        case EventKind::complete: handleComplete(s, event->simTimeSec); break;
        case EventKind::reset: break;
        }
    }

    if (!wasActive && active_) {
        intervalPeak_.reset();
        intervalObserved_ = true;
        observeIntervalPeak(s, t);
    }
    if (!active_) return;

    lastLiveNearestIdent_ = s.nearestAirportIdent;

    if (identityPending_ && s.identity) {
        identityPending_ = false;
        const bool touchedDown = std::any_of(active_->events.begin(), active_->events.end(),
                                             [](const FlightEventSnapshot& e) { return e.kind == Kind::touchdown; });
        if (!touchedDown) {
            active_->aircraftTail = s.identity->tailNumber;
            active_->aircraftICAO = s.identity->icaoType;
        }
    }

    if (inLanding_) {
        if (state.onGround == true && wasAirborne) contactStartSimTime_ = t;
        if (state.gLoad && contactStartSimTime_ && t - *contactStartSimTime_ <= kPeakGWindowSec)
            landingPeakG_ = landingPeakG_ ? std::max(*landingPeakG_, *state.gLoad) : *state.gLoad;
    }

    checkRolloutRecontact(s, wasAirborne, t);
    if (counted) updateSummary(s);
    appendTrackPoint(s, t);
    writeCheckpoint(t);
}

void FlightRecorder::observeIntervalPeak(const FlightSample& s, double t) {
    const double v = s.telemetry.vsFpm;
    if (!std::isfinite(v) || !std::isfinite(t)) {
        intervalObserved_ = false;
        return;
    }
    // An equal magnitude keeps the earlier reading.
    if (!intervalPeak_ || std::fabs(v) > std::fabs(intervalPeak_->vsFpm)) intervalPeak_ = IntervalPeak{v, t};
}

std::string FlightRecorder::simTimeText(double t) {
    // Not printf: the log reads the same whatever locale the process runs in.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, t, std::chars_format::fixed, 1).ptr;
    return std::string(text, end);
}

void FlightRecorder::appendEvent(Kind kind, const FlightSample& s, double e) {
    if (!active_) return;
    FlightEventSnapshot event{kind, e, trackSample(s, e), s.state.gLoad, std::nullopt};
    if (kind == Kind::touchdown && intervalObserved_ && intervalPeak_) {
        event.sample.vsPeakFpm = intervalPeak_->vsFpm;
        event.sample.vsPeakSimTimeSec = intervalPeak_->simTimeSec;
    }
    active_->events.push_back(std::move(event));
    // Logged for whoever reads the log after a crash; the first few only, as a flood of
    // flight states could make events by the thousand.
    if (kind != Kind::complete && active_->events.size() <= kLoggedEventsPerFlight) {
        const char* name = kind == Kind::takeoff     ? "takeoff"
                           : kind == Kind::touchdown ? "touchdown"
                                                     : "landing settled";
        eventLog_.push_back("JOVRA Desktop: flight " + active_->id.text() + ": " + name + " at sim time " +
                            simTimeText(e) + " s\n");
    }
}

void FlightRecorder::handleTakeoff(const FlightSample& s, double e) {
    if (!active_) {
        discardResumeCandidate();
        retryUnstored();
        if (orphanedCheckpoint_) retryOrphan();
        FlightRecord record;
        record.schemaVersion = FlightRecord::kSchemaVersion;
        record.id = makeID_();
        record.startedAt = now_();
        record.simStartSec = e;
        if (s.identity) {
            record.aircraftTail = s.identity->tailNumber;
            record.aircraftICAO = s.identity->icaoType;
        }
        record.departureIdent = s.nearestAirportIdent;
        identityPending_ = !s.identity;
        active_ = std::move(record);
        lastTrackSimTime_.reset();
        lastCheckpointSimTime_ = e;
    }
    eventCheckpointDue_ = true;
    // A takeoff found by the lift-off rule happened at the first airborne sample.
    const bool liftoffMatches =
        liftoffSample_ && liftoffSample_->state.simTimeSec && *liftoffSample_->state.simTimeSec == e;
    appendEvent(Kind::takeoff, liftoffMatches ? *liftoffSample_ : s, e);
    inLanding_ = false;
    landingPeakG_.reset();
    active_->arrivalIdent.reset();
}

void FlightRecorder::handleTouchdown(const FlightSample& s, double e) {
    if (!active_) return;
    inLanding_ = true;
    contactStartSimTime_ = e;
    landingPeakG_ = s.state.gLoad;
    appendEvent(Kind::touchdown, s, e);
    eventCheckpointDue_ = true;
    FlightSummary& summary = active_->summary;
    summary.peakLandingG.reset();
    summary.touchdownVsFpm = s.telemetry.vsFpm;
    summary.touchdownIasKt = s.telemetry.iasKt;
    summary.touchdownGsKt = s.telemetry.gsKt;
    summary.airborneSec.reset();
    if (machine_.touchdownSimTime && machine_.takeoffSimTime) {
        const double airborne = *machine_.touchdownSimTime - *machine_.takeoffSimTime;
        if (airborne >= 0) summary.airborneSec = airborne;
    }
}

void FlightRecorder::handleLandingSettled(const FlightSample& s, double e) {
    if (!active_) return;
    appendEvent(Kind::landingSettled, s, e);
    eventCheckpointDue_ = true;
    if (landingPeakG_) {
        auto touchdown = std::find_if(active_->events.rbegin(), active_->events.rend(),
                                      [](const FlightEventSnapshot& ev) { return ev.kind == Kind::touchdown; });
        if (touchdown != active_->events.rend()) touchdown->peakGLoad = landingPeakG_;
        active_->summary.peakLandingG = landingPeakG_;
    }
    if (s.nearestAirportIdent) active_->arrivalIdent = s.nearestAirportIdent;
    inLanding_ = false;
}

void FlightRecorder::checkRolloutRecontact(const FlightSample& s, bool wasAirborne, double t) {
    if (machine_.phase != FlightPhase::rollout) {
        rolloutRecontactSimTime_.reset();
        return;
    }
    const bool onGround = s.state.onGround == true;
    if (wasAirborne && onGround && active_) {
        auto last = std::find_if(active_->events.rbegin(), active_->events.rend(), [](const FlightEventSnapshot& ev) {
            return ev.kind == Kind::takeoff || ev.kind == Kind::landingSettled;
        });
        if (last != active_->events.rend() && last->kind == Kind::landingSettled) rolloutRecontactSimTime_ = t;
    }
    if (!rolloutRecontactSimTime_) return;
    if (t - *rolloutRecontactSimTime_ <= kPeakGWindowSec) {
        if (onGround && s.state.gLoad && active_) {
            auto touchdown = std::find_if(active_->events.rbegin(), active_->events.rend(),
                                          [](const FlightEventSnapshot& ev) { return ev.kind == Kind::touchdown; });
            if (touchdown != active_->events.rend() && touchdown->peakGLoad) {
                const double peak = std::max(*touchdown->peakGLoad, *s.state.gLoad);
                touchdown->peakGLoad = peak;
                active_->summary.peakLandingG = peak;
            }
        }
        return;
    }
    rolloutRecontactSimTime_.reset();
}

void FlightRecorder::updateSummary(const FlightSample& s) {
    if (!active_) return;
    FlightSummary& summary = active_->summary;
    const double alt = s.telemetry.altFt;
    const double vs = s.telemetry.vsFpm;
    const double ias = s.telemetry.iasKt;
    // Written so that a NaN reading never replaces a value and a stored NaN stays.
    if (!summary.maxAltFt || *summary.maxAltFt <= alt) summary.maxAltFt = alt;
    if (!summary.maxVsFpm || *summary.maxVsFpm <= vs) summary.maxVsFpm = vs;
    if (!summary.maxIasKt || *summary.maxIasKt <= ias) summary.maxIasKt = ias;
    if (!summary.minVsFpm || vs < *summary.minVsFpm) summary.minVsFpm = vs;
}

void FlightRecorder::appendTrackPoint(const FlightSample& s, double t) {
    if (lastTrackSimTime_ && t - *lastTrackSimTime_ < kTrackSpacingSec) return;
    std::vector<TrackSample>& track = active_->track;
    if (track.size() >= kMaxTrackPoints) thin(track);
    // Grown by doubling, a full track would hold room for nearly twice the bound.
    if (track.size() == track.capacity())
        track.reserve(std::min(std::max<std::size_t>(2 * track.capacity(), 64), kMaxTrackPoints));
    lastTrackSimTime_ = t;
    TrackSample point = trackSample(s, t);
    if (intervalObserved_ && intervalPeak_) {
        point.vsPeakFpm = intervalPeak_->vsFpm;
        point.vsPeakSimTimeSec = intervalPeak_->simTimeSec;
    }
    intervalPeak_.reset();
    intervalObserved_ = true;
    track.push_back(point);
    active_->summary.trackSampleCount = static_cast<std::int64_t>(track.size());
}

void FlightRecorder::writeCheckpoint(double t) {
    if (!lastCheckpointSimTime_ || t - *lastCheckpointSimTime_ >= kCheckpointSpacingSec) checkpointDue_ = true;
    if ((!checkpointDue_ && !eventCheckpointDue_) || !active_) return;
    const double now = wallSeconds();
    // A checkpoint that holds an event is what a crash right after it would need.
    bool write = eventCheckpointDue_ && takeEventCheckpoint(now);
    // Each checkpoint rewrites the whole flight: a sim clock running fast must not make
    // that happen on every sample.
    write = write || !lastCheckpointWall_ || now < *lastCheckpointWall_ ||
            now - *lastCheckpointWall_ >= kCheckpointWallSpacingSec;
    if (!write) return;
    lastCheckpointWall_ = now;
    lastCheckpointSimTime_ = t;
    checkpointDue_ = false;
    eventCheckpointDue_ = false;
    writePendingCheckpoint();
}

bool FlightRecorder::takeEventCheckpoint(double now) {
    if (!eventBudgetWall_ || now < *eventBudgetWall_) {
        eventBudget_ = kEventCheckpointBurst;
    } else {
        eventBudget_ =
            std::min(kEventCheckpointBurst, eventBudget_ + (now - *eventBudgetWall_) / kCheckpointWallSpacingSec);
    }
    eventBudgetWall_ = now;
    if (eventBudget_ < 1) return false;
    eventBudget_ -= 1;
    return true;
}

void FlightRecorder::writePendingCheckpoint() {
    // While the file holds a flight not yet stored, it is not ours to replace.
    if (!active_ || orphanedCheckpoint_) return;
    // Best effort: the next attempt comes with the next spacing or event.
    checkpointError_ = store_.writeInProgress(*active_, checkpointTrack_);
    noteCheckpoint(checkpointError_);
}

}  // namespace jovra
