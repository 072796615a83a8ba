#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "flight/BlackBoxState.h"
#include "flight/FlightRecord.h"
#include "flight/FlightRecorder.h"
#include "flight/FlightStore.h"
#include "flight/RecorderLock.h"
#include "link/FlightSample.h"
#include "sys/dispatch/SerialQueue.h"
#include "scoring/FlightHistoryItem.h"
#include "scoring/FlightRatingEvaluation.h"
#include "scoring/PilotRatingOverview.h"
#include "scoring/RatingConfiguration.h"

namespace jovra {

// Stands between the flight feed and the review screens: runs the flight recorder and
// the flight store on its own serial queue, keeps the stored flights as last read, and
// publishes a summary that the Flight Bar polls under a lock. Heavier answers (one
// flight's details, the rating overview) are computed on the queue and delivered to
// the main queue.
class PilotReview : public std::enable_shared_from_this<PilotReview> {
public:
    struct Summary {
        struct Rating {
            int rating = 0;
            bool isProvisional = true;
            int scoredFlights = 0;
            int provisionalUntil = 0;
            int windowCount = 0;
            int landing = 0;
            int approach = 0;
            std::optional<int> consistency;
            std::optional<int> delta;
            friend bool operator==(const Rating&, const Rating&) = default;
        };

        struct LastFlight {
            Uuid id;
            std::optional<std::string> aircraft;
            WallDate startedAt;
            std::optional<std::string> departure;
            std::optional<std::string> arrival;
            std::optional<std::int64_t> durationMinutes;
            std::optional<std::int64_t> airborneMinutes;
            std::optional<double> distanceNM;
            std::optional<double> touchdownVsFpm;
            std::optional<double> peakLandingG;
            std::optional<double> touchdownIasKt;
            PilotRatingEligibility eligibility = PilotRatingEligibility::noTouchdown;
            bool interrupted = false;
            // NaN equals NaN here, so that an unchanged summary always equals itself.
            bool operator==(const LastFlight& other) const;
        };

        std::optional<Rating> rating;
        std::optional<LastFlight> last;
        std::int64_t flightCount = 0;
        std::vector<FlightHistoryItem> history;
        std::vector<FlightTrendPoint> trend;
        bool recording = false;
        BlackBoxState blackBox;

        // Field by field; doubles (also inside history and trend) compare NaN-aware, so
        // the Flight Bar never republishes and redraws a summary that did not change.
        bool operator==(const Summary& other) const;
    };

    struct FlightDetails;  // review/FlightDetails.h

    // Why flights are not recorded or not saved, for the user: `cannotSave` that finished
    // flights cannot be stored (or nothing can, for want of room), `cannotCheckpoint`
    // that a flight in the air cannot be kept in the folder until it ends; `saved` says
    // that such a problem has passed, `tookOver` that the folder's lock is this review's
    // now (its other recorder is gone, or the lock could be taken at last) and this review
    // records and can write the folder.
    struct StorageProblem {
        enum class Kind { folderInUse, cannotSave, cannotCheckpoint, saved, tookOver };
        Kind kind = Kind::cannotSave;
        std::filesystem::path folder;
        std::error_code error;  // cannotSave, cannotCheckpoint
    };
    using StorageProblemHandler = std::function<void(const StorageProblem&)>;

    using DetailsCompletion = std::function<void(std::optional<FlightDetails>)>;
    using RatingCompletion = std::function<void(std::optional<PilotRatingOverview>)>;

    static constexpr const char* kQueueLabel = "com.velmorth.jovra.desktop.pilotreview";

    // The review in the user's data folder ($XDG_DATA_HOME/JOVRA Desktop); none when
    // that folder cannot be named.
    static std::shared_ptr<PilotReview> make();
    // The review on the storage folder `directory`; its first work item creates the
    // folder, salvages an interrupted flight and loads the stored ones.
    // `lockCall` takes the folder's lock (tests make it fail); `writer` is the process that
    // checkpoints, should it record without the lock (tests give others).
    static std::shared_ptr<PilotReview> create(const std::filesystem::path& directory,
                                               RecorderLock::TryLock lockCall = RecorderLock::tryExclusive,
                                               const CheckpointWriter& writer = CheckpointWriter::current());

    ~PilotReview();
    PilotReview(const PilotReview&) = delete;
    PilotReview& operator=(const PilotReview&) = delete;

    // Samples waiting on the queue beyond this are counted and dropped, so a flood
    // cannot grow memory or the work left for quit without bound; as the feed's.
    static constexpr std::size_t kMaxPendingSamples = 1024;

    // Sets, on the review queue, what hears of storage problems there; a problem met
    // before is handed to it at once.
    void setStorageProblemHandler(StorageProblemHandler handler);
    // Tries again, on the review queue, to store the finished flights the store refused.
    void retryUnstored();
    // While another process records into the folder, or its lock could not be taken:
    // tries, on the review queue, to take the lock. One that waited for another records
    // from then on, the other's last flight first; one that recorded without the lock
    // goes on with it. One that records without the lock and finds another holding it
    // stores its flight in the air, then steps down as one that found the lock held at
    // its start: it takes no new flight and leaves the link to the holder.
    void recordWhenFree();
    // While this review records: takes up, on the review queue, the checkpoints of
    // recorders without the lock that have ended since (another instance killed in the
    // air): their flights are stored, and one left in the air goes on here.
    void takeUpEndedRecorders();
    // Whether this review records flights: false while another process records into the
    // folder (and until the lock is first tried). Any thread.
    bool recordsFlights() const { return recordingAllowed_.load(std::memory_order_relaxed); }
    // Whether another process holds the folder's lock, or this review has not looked yet:
    // the instance that records owns the link to the plug-in, and this one leaves it
    // alone. One that cannot lock the folder at all records without the lock and keeps
    // the link. Any thread.
    bool leavesLinkToAnother() const { return lockHeldElsewhere_.load(std::memory_order_relaxed); }

    // Hands one sample to the recorder on the review queue; returns at once.
    void ingest(const FlightSample& sample);
    // Samples dropped because too many were waiting.
    std::int64_t droppedSamples() const { return dropped_.load(std::memory_order_relaxed); }

    // A copy of the latest summary, taken under the lock.
    Summary current() const;

    // Each calls its completion exactly once, later, on the main queue: with nothing
    // when the flight is unknown, nothing is scored, or the review is gone.
    void loadFlight(const Uuid& id, DetailsCompletion completion);
    void loadRating(RatingCompletion completion);

    // Returns when everything posted to the review queue so far has run, the active
    // flight's checkpoint holds all it recorded and refused flights had a last try (quit);
    // those still refused are kept for the next start where there is room, or logged
    // as dropped.
    void drain();
    // After one more try to store the finished ones, the flights not saved (those and
    // the one in the air whose latest checkpoint failed); returns once the review queue
    // has answered (the Quit command asks), or at once with none while this review does
    // not record yet or still salvages and reads the folder.
    std::vector<FlightRecorder::UnstoredFlight> unstoredFlights();
    // Quit, from any thread, before drain: the start-up salvage and the reading of stored
    // flights stop before their next file, so drain returns soon; what they did not reach
    // waits for the next start. Stored flights are not read again.
    void stopReading() { store_.requestStop(); }

    SerialQueue& queue() { return queue_; }
    const std::filesystem::path& directory() const { return directory_; }

    // Pure: the summary of a list of stored flights, without recording state.
    static Summary summarise(const std::vector<FlightRecord>& records, const RatingConfiguration& configuration);
    // Pure: one stored flight's details within all stored flights.
    static FlightDetails details(const FlightRecord& record, const std::vector<FlightRecord>& records);

private:
    PilotReview(const std::filesystem::path& directory, RecorderLock::TryLock lockCall, const CheckpointWriter& writer);

    // Review queue only.
    void start();
    void beginRecording();
    void refresh();
    std::pair<bool, BlackBoxState> recorderStatus() const;
    void report(StorageProblem problem);
    // Reports the write problem that stands now (a store's over a checkpoint's), or that
    // none does, when that changed; `passed` is what is told when none does any more.
    void tellWriteProblem(StorageProblem::Kind passed = StorageProblem::Kind::saved);
    // Steps down once no flight is in the air, when another took the lock meanwhile.
    void stepDownWhenLanded();

    const std::filesystem::path directory_;
    FlightStore store_;
    FlightRecorder recorder_;
    std::vector<FlightRecord> records_;  // newest first, as the store returned them
    const RecorderLock::TryLock lockCall_;
    RecorderLock::SetAsideOnce setAsides_;  // shared by every try, so one lock file at most is set aside
    // The folder's lock as last tried: held while this review records, unless no lock
    // can be had there at all; without it while another process records into the
    // folder, when samples are dropped and no file is written.
    std::unique_ptr<RecorderLock> folderLock_;
    std::atomic<bool> recordingAllowed_{false};
    std::atomic<bool> lockHeldElsewhere_{true};  // until the lock is first tried
    // Another locked the folder this one records without the lock: it steps down once
    // its flight in the air is stored.
    bool stepDownPending_ = false;
    // Whether this review ever recorded: flights may wait for room since.
    std::atomic<bool> recorded_{false};
    // What keeps flights from the folder, as last heard: finished flights that cannot be
    // stored, the checkpoint of the flight in the air (or the lock file, which sits
    // beside it, at start); and the problem last told of them.
    std::error_code storeError_;
    std::error_code checkpointError_;
    std::optional<StorageProblem> toldWriteProblem_;
    // While the folder is salvaged and read (at start or a takeover): no flight can wait
    // for room yet, and the flights the salvage stores are read once, after it.
    std::atomic<bool> starting_{true};
    StorageProblemHandler onStorageProblem_;
    std::optional<StorageProblem> lastProblem_;

    std::atomic<std::size_t> pending_{0};
    std::atomic<std::int64_t> dropped_{0};

    mutable std::mutex lock_;  // guards current_ only
    Summary current_;

    SerialQueue queue_;  // last: its thread stops before the state it works on goes
};

// Seconds as whole minutes, halves away from zero; none unless finite and above 0, or
// when the minutes do not fit.
std::optional<std::int64_t> wholeMinutes(double seconds);

// Nautical miles along a track on the mean-diameter sphere; pairs with a non-finite
// coordinate are skipped; none for fewer than two samples or a non-finite total.
std::optional<double> trackDistanceNM(const std::vector<TrackSample>& track);

}  // namespace jovra
