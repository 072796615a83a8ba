#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "flight/EncodedTrack.h"
#include "flight/FlightRecord.h"

namespace jovra {

// Recorded flights on disk: one JSON file per finished flight in `directory`, named
// after the flight's id, and the in-progress checkpoint at `inProgressURL` beside that
// folder. No cache: every call goes to the file system. Not thread-safe, but for
// requestStop; the owner calls it from one serial queue.
struct FlightStore {
    struct StoreError {
        // unreadable: read, but not a flight (damaged or cut off); inaccessible: it could
        // not be read at all (told apart by loadLeftover only).
        enum class Kind { unsupportedSchema, unreadable, inaccessible };
        Kind kind = Kind::unreadable;
        std::int64_t version = 0;  // the version found, for unsupportedSchema

        static StoreError unsupportedSchema(std::int64_t found) { return {Kind::unsupportedSchema, found}; }
        static StoreError unreadable() { return {Kind::unreadable, 0}; }
        static StoreError inaccessible() { return {Kind::inaccessible, 0}; }
        friend bool operator==(const StoreError&, const StoreError&) = default;
    };
    using LoadResult = std::variant<FlightRecord, StoreError>;

    std::filesystem::path directory;
    std::filesystem::path inProgressURL;
    // Asked from any thread (quit): the start-up salvage and the loading of stored flights
    // stop before their next file, leaving what they did not reach for the next start.
    // Copies of a store share it.
    std::stop_source stopping;

    void requestStop() { stopping.request_stop(); }
    bool stopRequested() const { return stopping.stop_requested(); }

    // The store of the application's support folder: its "Flights" folder and the
    // checkpoint "flight-in-progress.json" next to it.
    static FlightStore inSupportFolder(const std::filesystem::path& supportFolder);
    // The same store with the checkpoint of a writer that records without the folder's
    // lock, "flight-in-progress.<tag>.json" (see CheckpointWriter); what it sets aside
    // and keeps at quit is named after that checkpoint as usual.
    FlightStore withCheckpointOf(std::string_view writerTag) const;
    // The writers whose checkpoint, or a copy set aside or kept beside it, stands beside
    // this store's checkpoint, by their tags; sorted.
    std::vector<std::string> checkpointWriterTags() const;

    // Whether a write failed for want of room on the disk or in the user's quota, not
    // for a folder that cannot be written: freeing space is then what lets it through.
    static bool isNoRoom(std::error_code error);

    std::filesystem::path fileFor(const Uuid& id) const;

    // Creates the flights folder when needed and replaces the flight's file atomically.
    std::error_code save(const FlightRecord& record) const;
    LoadResult load(const std::filesystem::path& file) const;
    // As load, for a file this application leaves in its folders (the checkpoint, one set
    // aside, a cut-off write): never read through a link, and inaccessible when it could
    // not be read at all.
    LoadResult loadLeftover(const std::filesystem::path& file) const;
    // Every readable flight of schema 1, newest start first; equal starts by id text,
    // descending, so the order never depends on the folder listing. Never fails; after a
    // stop was requested, only those read before it. The files are decoded on up to one
    // thread per core (at most kMaxLoadThreads).
    std::vector<FlightRecord> loadAll() const;
    // The same, decoded on at most `threads` threads (1: on the calling thread alone),
    // never more than kMaxLoadThreads.
    std::vector<FlightRecord> loadAll(unsigned threads) const;

    static constexpr unsigned kMaxLoadThreads = 8;
    // The checkpoint of the active flight (or of a finished one not yet stored).
    std::error_code writeInProgress(const FlightRecord& record) const;
    // The same, formatting only the track points added since `track` was last used.
    std::error_code writeInProgress(const FlightRecord& record, EncodedTrack& track) const;
    // Deletes the checkpoint; a missing file or any failure is ignored.
    void removeInProgress() const { remove(inProgressURL); }
    // Deletes one file of the store; a missing file or any failure is ignored.
    void remove(const std::filesystem::path& file) const;
    // Whether anything (of any kind) stands at the checkpoint's name.
    bool hasInProgress() const;
    // Moves the checkpoint aside in the support folder under a name of its own,
    // "flight-in-progress.json.<reason>-<UTC time>", and logs where; nothing when it
    // could not be moved (also logged, unless nothing stood there).
    std::optional<std::filesystem::path> setAsideInProgress(std::string_view reason) const;
    // Moves aside as "not-a-file", and logs, what stands at `file` when it is not a regular
    // file (a link, a FIFO, a folder): never read through, never removed. Whether it did.
    bool setAsideUnlessAFile(const std::filesystem::path& file) const;
    // Writes a finished flight that could not be stored as a checkpoint set aside
    // (named as one set aside with kOrphanReason, and its id), for the next start.
    std::error_code writeOrphan(const FlightRecord& record) const;
    // Checkpoints of flights that could not be stored, set aside with the reason
    // kOrphanReason, oldest name first; not one set aside again since.
    std::vector<std::filesystem::path> orphans() const;

    // Whole flights an atomic write left when its process died before the rename: in the
    // flights folder (".<id>.json.tmp-" and six letters) and, from a flight kept at quit,
    // beside the checkpoint (".flight-in-progress.json.orphan-<time>-<id>.tmp-" and six
    // letters). A flight that is not stored, or holds more than its stored copy, is
    // stored; a half-written file or a copy of what is stored is removed; anything else
    // (larger than `largestWrite`, which goes unread; one that cannot be read; another
    // schema; another id than its name says; a stored copy that cannot be read; not a
    // regular file) is set aside. Each is logged. A flight that cannot be stored now, or
    // is not reached before a stop, stays for the next start. Each flight stored is given
    // to `stored` at once and let go before the next file is read, so many large ones
    // cost no more than the largest. Returns the ids of the flights stored.
    std::vector<Uuid> storeLeftoverWrites(std::uint64_t largestWrite,
                                          const std::function<void(const FlightRecord&)>& stored = {}) const;

    // Whether a stored flight holds all another copy of it does: its events and its
    // track to the other's last point.
    static bool covers(const FlightRecord& stored, const FlightRecord& other);

    static constexpr const char* kOrphanReason = "orphan";
};

}  // namespace jovra
