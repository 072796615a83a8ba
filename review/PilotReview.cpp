#include "review/PilotReview.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "link/Geo.h"
#include "sys/dispatch/MainQueue.h"
#include "sys/settings/AppFolders.h"
#include "sys/text/EscapedControls.h"
#include "review/FlightDetails.h"
#include "scoring/FlightDebrief.h"
#include "scoring/PilotRatingTimeline.h"
#include "sys/settings/PrivateDirectories.h"

namespace jovra {

namespace {

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool same(const std::optional<double>& a, const std::optional<double>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || same(*a, *b);
}

bool same(const FlightHistoryItem& a, const FlightHistoryItem& b) {
    return a.id == b.id && a.startedAt == b.startedAt && a.departureIdent == b.departureIdent &&
           a.arrivalIdent == b.arrivalIdent && same(a.simDurationSec, b.simDurationSec) &&
           same(a.touchdownVsFpm, b.touchdownVsFpm) && a.interrupted == b.interrupted && same(a.madVsFpm, b.madVsFpm);
}

bool same(const FlightTrendPoint& a, const FlightTrendPoint& b) {
    return a.id == b.id && a.startedAt == b.startedAt && same(a.madVsFpm, b.madVsFpm);
}

template <class T>
bool sameLists(const std::vector<T>& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const T& x, const T& y) { return same(x, y); });
}

WallDate currentDate() { return std::chrono::system_clock::now(); }

// Why no lock file could be made: the folder cannot be written, so neither can flights.
bool cannotWriteFolder(std::error_code error) {
    for (const std::errc e :
         {std::errc::read_only_file_system, std::errc::permission_denied, std::errc::operation_not_permitted,
          std::errc::not_a_directory, std::errc::no_such_file_or_directory})
        if (error == e) return true;
    return FlightStore::isNoRoom(error);
}

std::optional<double> finite(std::optional<double> v) {
    if (v && std::isfinite(*v)) return v;
    return std::nullopt;
}

PilotReview::Summary::LastFlight lastFlightOf(const FlightRecord& record, const RatingConfiguration& configuration) {
    const FlightDebrief debrief = FlightDebrief::make(record);
    const FlightRatingEvaluation evaluation = FlightRatingEvaluation::evaluate(record, configuration);
    PilotReview::Summary::LastFlight last;
    last.id = record.id;
    if (record.aircraftICAO && !record.aircraftICAO->empty()) last.aircraft = record.aircraftICAO;
    last.startedAt = record.startedAt;
    last.departure = record.departureIdent;
    last.arrival = record.arrivalIdent;
    last.durationMinutes = wholeMinutes(record.summary.simDurationSec);
    if (record.summary.airborneSec) last.airborneMinutes = wholeMinutes(*record.summary.airborneSec);
    last.distanceNM = trackDistanceNM(record.track);
    if (debrief.touchdown) {
        last.touchdownVsFpm = finite(debrief.touchdown->vsFpm);
        last.touchdownIasKt = finite(debrief.touchdown->iasKt);
    }
    last.peakLandingG = finite(debrief.peakLandingG);
    last.eligibility = evaluation.eligibility;
    last.interrupted = record.interrupted;
    return last;
}

}  // namespace

bool PilotReview::Summary::LastFlight::operator==(const LastFlight& o) const {
    return id == o.id && aircraft == o.aircraft && startedAt == o.startedAt && departure == o.departure &&
           arrival == o.arrival && durationMinutes == o.durationMinutes && airborneMinutes == o.airborneMinutes &&
           same(distanceNM, o.distanceNM) && same(touchdownVsFpm, o.touchdownVsFpm) &&
           same(peakLandingG, o.peakLandingG) && same(touchdownIasKt, o.touchdownIasKt) &&
           eligibility == o.eligibility && interrupted == o.interrupted;
}

bool PilotReview::Summary::operator==(const Summary& o) const {
    return rating == o.rating && last == o.last && flightCount == o.flightCount && sameLists(history, o.history) &&
           sameLists(trend, o.trend) && recording == o.recording && blackBox == o.blackBox;
}

std::optional<std::int64_t> wholeMinutes(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return std::nullopt;
    const double minutes = std::round(seconds / 60.0);
    // 2^63 as a double; anything at or above it does not fit.
    if (minutes >= 9223372036854775808.0) return std::nullopt;
    return std::int64_t(minutes);
}

std::optional<double> trackDistanceNM(const std::vector<TrackSample>& track) {
    if (track.size() < 2) return std::nullopt;
    double metres = 0;
    for (std::size_t i = 1; i < track.size(); ++i) {
        const TrackSample& a = track[i - 1];
        const TrackSample& b = track[i];
        if (!std::isfinite(a.lat) || !std::isfinite(a.lon) || !std::isfinite(b.lat) || !std::isfinite(b.lon)) continue;
        metres += geo::haversineMetres(a.lat, a.lon, b.lat, b.lon);
    }
    const double nm = metres / geo::kMetresPerNauticalMile;
    if (!std::isfinite(nm)) return std::nullopt;
    return nm;
}

std::shared_ptr<PilotReview> PilotReview::make() {
    const auto folder = AppFolders::supportDirectory();
    if (!folder) return nullptr;
    return create(*folder);
}

std::shared_ptr<PilotReview> PilotReview::create(const std::filesystem::path& directory, RecorderLock::TryLock lockCall,
                                                 const CheckpointWriter& writer) {
    std::shared_ptr<PilotReview> review(new PilotReview(directory, lockCall, writer));
    review->recorder_.onFlightSaved = [weak = std::weak_ptr<PilotReview>(review)](const FlightRecord&) {
        // Runs inside recorder calls, on the review queue.
        if (auto self = weak.lock(); self && !self->starting_) self->refresh();
    };
    review->recorder_.onStoreFailed = [weak = std::weak_ptr<PilotReview>(review)](std::error_code error) {
        if (auto self = weak.lock()) {
            self->storeError_ = error;
            self->tellWriteProblem();
        }
    };
    review->recorder_.onStoreRecovered = [weak = std::weak_ptr<PilotReview>(review)] {
        if (auto self = weak.lock()) {
            self->storeError_.clear();
            self->tellWriteProblem();
        }
    };
    review->recorder_.onCheckpointWritten = [weak = std::weak_ptr<PilotReview>(review)](std::error_code error) {
        if (auto self = weak.lock()) {
            self->checkpointError_ = error;
            self->tellWriteProblem();
        }
    };
    // The first work item keeps the review alive until it has run.
    review->queue_.async([review] { review->start(); });
    return review;
}

PilotReview::PilotReview(const std::filesystem::path& directory, RecorderLock::TryLock lockCall,
                         const CheckpointWriter& writer)
    : directory_(directory),
      store_(FlightStore::inSupportFolder(directory)),
      recorder_(store_, currentDate, FlightRecorder::defaultMakeID),
      lockCall_(lockCall),
      queue_(kQueueLabel, QueuePriority::utility) {
    recorder_.writer = writer;
}

PilotReview::~PilotReview() = default;

void PilotReview::start() {
    const std::error_code error = createPrivateDirectories(directory_);
    if (error) {
        // The store finds nothing and every save fails until it can be made; say so once.
        std::fprintf(stderr,
                     "JOVRA Desktop: cannot create the flight folder %s (%s); flights are not saved until it can be\n",
                     escapedControls(directory_.string()).c_str(), error.message().c_str());
    }
    folderLock_ = std::make_unique<RecorderLock>(directory_, lockCall_, &setAsides_);
    switch (folderLock_->outcome()) {
    case RecorderLock::Outcome::held: lockHeldElsewhere_ = false; break;
    case RecorderLock::Outcome::heldElsewhere:
        std::fprintf(stderr, "JOVRA Desktop: another process records flights in %s; this one records none\n",
                     escapedControls(directory_.string()).c_str());
        report({StorageProblem::Kind::folderInUse, directory_, {}});
        // Its flights are still shown; reading them changes nothing.
        refresh();
        starting_ = false;
        return;
    case RecorderLock::Outcome::unavailable:
        // No process can hold the lock (a file system without locks, a folder that cannot
        // be written), so none is kept from recording by it: this one records as if it
        // held it, keeps the link and tries the lock again. Flights it cannot store wait
        // in memory for room, as on a full disk. Another may record there without the lock
        // too (another computer on the same folder): each checkpoints under its own name.
        lockHeldElsewhere_ = false;
        recorder_.checkpointUnderOwnName();
        std::fprintf(
            stderr, "JOVRA Desktop: cannot lock the flight folder %s (%s); this one records flights without the lock\n",
            escapedControls(directory_.string()).c_str(), folderLock_->error().message().c_str());
        // The lock file sits beside the checkpoint: a flight in the air could not be kept
        // either. Whether finished ones can be stored is told when one is.
        if (cannotWriteFolder(folderLock_->error())) {
            checkpointError_ = folderLock_->error();
            tellWriteProblem();
        }
        break;
    }
    beginRecording();
}

void PilotReview::beginRecording() {
    // Starting first: a Quit that sees recording allowed must not wait for the salvage.
    starting_ = true;
    recordingAllowed_ = true;
    recorded_ = true;
    recorder_.recoverInProgressFlight();
    refresh();
    starting_ = false;
}

void PilotReview::recordWhenFree() {
    queue_.async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || self->folderLock_->outcome() == RecorderLock::Outcome::held) return;
        auto lock = std::make_unique<RecorderLock>(self->directory_, self->lockCall_, &self->setAsides_);
        const std::string folder = escapedControls(self->directory_.string());
        if (lock->outcome() != RecorderLock::Outcome::held) {
            // One that waits for another recorder waits on, whatever the try says: one that
            // could not tell (the folder gone for a moment, no descriptors left) leaves the
            // link with the one that records. One that records without the lock goes on
            // with what it has, and keeps its notice, if any, unless another holds the lock:
            // that one records nothing while this one keeps the plug-in, so this one hands
            // over once its flight in the air is stored, never in the middle of it.
            if (lock->outcome() == RecorderLock::Outcome::heldElsewhere && self->recordingAllowed_ &&
                !self->stepDownPending_) {
                std::fprintf(stderr,
                             "JOVRA Desktop: another process has locked the flight folder %s; this one records "
                             "no new flight there\n",
                             folder.c_str());
                self->stepDownPending_ = true;
                self->stepDownWhenLanded();
            }
            return;
        }
        self->folderLock_ = std::move(lock);
        self->stepDownPending_ = false;
        if (self->recordingAllowed_) {
            std::fprintf(stderr, "JOVRA Desktop: the flight folder %s can be locked now\n", folder.c_str());
            // The lock file could be made: the folder takes files again. Flights still
            // waiting for room say so when stored.
            self->checkpointError_.clear();
            self->tellWriteProblem(StorageProblem::Kind::tookOver);
            return;
        }
        self->lockHeldElsewhere_ = false;
        std::fprintf(stderr, "JOVRA Desktop: no other process records flights in %s any more; this one does now\n",
                     folder.c_str());
        self->beginRecording();
        self->report({StorageProblem::Kind::tookOver, self->directory_, {}});
    });
}

void PilotReview::stepDownWhenLanded() {
    if (!stepDownPending_ || recorder_.active()) return;
    stepDownPending_ = false;
    recordingAllowed_ = false;
    lockHeldElsewhere_ = true;
    std::fprintf(stderr, "JOVRA Desktop: another process records flights in %s; this one records none\n",
                 escapedControls(directory_.string()).c_str());
    // The notice says so now; no flight is in the air here any more to be kept.
    checkpointError_.clear();
    toldWriteProblem_.reset();
    report({StorageProblem::Kind::folderInUse, directory_, {}});
}

void PilotReview::tellWriteProblem(StorageProblem::Kind passed) {
    using Kind = StorageProblem::Kind;
    std::optional<StorageProblem> now;
    if (storeError_) {
        now = StorageProblem{Kind::cannotSave, directory_, storeError_};
    } else if (checkpointError_) {
        // Without room nothing is saved, finished or not: the full disk is what to tell.
        now = StorageProblem{FlightStore::isNoRoom(checkpointError_) ? Kind::cannotSave : Kind::cannotCheckpoint,
                             directory_, checkpointError_};
    }
    const bool told = toldWriteProblem_.has_value();
    if (now && told && now->kind == toldWriteProblem_->kind && now->error == toldWriteProblem_->error) return;
    toldWriteProblem_ = now;
    if (now)
        report(*now);
    else if (told || passed == Kind::tookOver)  // a lock taken is told whatever stood
        report({passed, directory_, {}});
}

void PilotReview::takeUpEndedRecorders() {
    queue_.async([weak = weak_from_this()] {
        if (auto self = weak.lock(); self && self->recordingAllowed_ && !self->starting_)
            self->recorder_.takeUpEndedWriters();
    });
}

void PilotReview::report(StorageProblem problem) {
    // A handler set later hears of a problem that still stands, not of one that passed.
    if (problem.kind == StorageProblem::Kind::saved || problem.kind == StorageProblem::Kind::tookOver)
        lastProblem_.reset();
    else
        lastProblem_ = problem;
    if (onStorageProblem_) onStorageProblem_(problem);
}

void PilotReview::setStorageProblemHandler(StorageProblemHandler handler) {
    queue_.async([weak = weak_from_this(), handler = std::move(handler)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        self->onStorageProblem_ = std::move(handler);
        if (self->lastProblem_ && self->onStorageProblem_) self->onStorageProblem_(*self->lastProblem_);
    });
}

void PilotReview::retryUnstored() {
    queue_.async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->recorder_.retryUnstored();
    });
}

void PilotReview::refresh() {
    records_ = store_.loadAll();
    Summary summary = summarise(records_, RatingConfiguration{});
    std::tie(summary.recording, summary.blackBox) = recorderStatus();
    std::lock_guard guard(lock_);
    current_ = std::move(summary);
}

std::pair<bool, BlackBoxState> PilotReview::recorderStatus() const {
    return {recorder_.active().has_value(), BlackBoxState(recorder_.phase(), recorder_.secondsToComplete(),
                                                          recorder_.lastCompletedFlightID().has_value())};
}

void PilotReview::ingest(const FlightSample& sample) {
    if (pending_.fetch_add(1, std::memory_order_relaxed) >= kMaxPendingSamples) {
        pending_.fetch_sub(1, std::memory_order_relaxed);
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    queue_.async([weak = weak_from_this(), sample] {
        auto self = weak.lock();
        if (!self) return;
        self->pending_.fetch_sub(1, std::memory_order_relaxed);
        if (!self->recordingAllowed_) return;
        self->recorder_.ingest(sample);
        self->stepDownWhenLanded();
        const auto [recording, blackBox] = self->recorderStatus();
        std::lock_guard guard(self->lock_);
        self->current_.recording = recording;
        self->current_.blackBox = blackBox;
    });
}

PilotReview::Summary PilotReview::current() const {
    std::lock_guard guard(lock_);
    return current_;
}

void PilotReview::loadFlight(const Uuid& id, DetailsCompletion completion) {
    queue_.async([weak = weak_from_this(), id, completion = std::move(completion)]() mutable {
        std::optional<FlightDetails> answer;
        if (auto self = weak.lock()) {
            for (const FlightRecord& record : self->records_) {
                if (record.id == id) {
                    answer = details(record, self->records_);
                    break;
                }
            }
        }
        MainQueue::post([completion = std::move(completion), answer = std::move(answer)]() mutable {
            completion(std::move(answer));
        });
    });
}

void PilotReview::loadRating(RatingCompletion completion) {
    queue_.async([weak = weak_from_this(), completion = std::move(completion)]() mutable {
        std::optional<PilotRatingOverview> overview;
        if (auto self = weak.lock()) {
            overview = PilotRatingOverview::make(self->records_, RatingConfiguration{});
        } else {
            overview = PilotRatingOverview::make({}, RatingConfiguration{});
        }
        MainQueue::post([completion = std::move(completion), overview = std::move(overview)]() mutable {
            completion(std::move(overview));
        });
    });
}

void PilotReview::drain() {
    queue_.sync([this] {
        recorder_.writePendingCheckpoint();
        recorder_.retryUnstored();
        recorder_.keepUnstoredForNextStart();
    });
}

std::vector<FlightRecorder::UnstoredFlight> PilotReview::unstoredFlights() {
    std::vector<FlightRecorder::UnstoredFlight> flights;
    // Only recording leaves flights waiting, and that starts after the salvage: a quit
    // during it need not wait for it. Whether it recorded is read first: a takeover sets
    // starting before it, so one that began after the first read cannot pass unseen.
    if (!recorded_ || starting_) return flights;
    queue_.sync([this, &flights] {
        recorder_.retryUnstored();
        flights = recorder_.unstoredFlights();
    });
    return flights;
}

PilotReview::Summary PilotReview::summarise(const std::vector<FlightRecord>& records,
                                            const RatingConfiguration& configuration) {
    Summary summary;
    summary.flightCount = std::int64_t(records.size());
    summary.history = FlightHistoryItem::items(records);
    summary.trend = FlightTrendPoint::points(summary.history);
    const PilotRatingTimeline timeline = PilotRatingTimeline::fromRecords(records, configuration);
    if (const auto& s = timeline.current) {
        summary.rating = Summary::Rating{
            s->rating,           s->isProvisional, s->eligibleCountSoFar, configuration.provisionalUntil,
            s->windowCount,      s->landingPoints, s->approachPoints,     s->consistencyPoints,
            timeline.ratingDelta};
    }
    if (!records.empty()) {
        // The newest start wins; of equal starts the first in the list.
        const FlightRecord* newest = &records.front();
        for (const FlightRecord& r : records) {
            if (r.startedAt > newest->startedAt) newest = &r;
        }
        summary.last = lastFlightOf(*newest, configuration);
    }
    return summary;
}

}  // namespace jovra
