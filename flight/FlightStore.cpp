/*
 * Saves flight records as JSON files, keeps a checkpoint of the one in progress, and sorts out at
 * start-up what interrupted writes left behind. A record is encoded and handed to an atomic write,
 * whose temporary name storeLeftoverWrites later recognises. Reading goes through loadFile for a
 * single file and decodeAll for the whole folder, and both accept only the current schema version.
 * Folder searches share entriesOf, each with its own test of the name, so the names built by
 * withCheckpointOf and writeOrphan must keep matching the tests in writerTagIn, orphans and
 * storeLeftoverWrites.
 */
#include "flight/FlightStore.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "flight/CheckpointWriter.h"
#include "flight/FileContents.h"
#include "flight/FlightRecordJson.h"
#include "sys/settings/AtomicFile.h"
#include "sys/settings/SetAside.h"
#include "sys/text/EscapedControls.h"
#include "sys/settings/PrivateDirectories.h"

namespace jovra {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCheckpointStem = "flight-in-progress.";
constexpr std::string_view kCheckpointExtension = ".json";

// How a finished flight kept beside the checkpoint is named, up to its time and id:
// "<checkpoint>.orphan-".
std::string orphanPrefix(const fs::path& checkpoint) {
    return checkpoint.filename().string() + "." + FlightStore::kOrphanReason + "-";
}

// The writer's tag in a name of its checkpoint's, "flight-in-progress.<tag>.json" and
// what follows it (a set-aside reason), or of an atomic write to one (a leading dot).
std::optional<std::string> writerTagIn(std::string_view name) {
    if (name.starts_with('.')) name.remove_prefix(1);
    if (!name.starts_with(kCheckpointStem)) return std::nullopt;
    name.remove_prefix(kCheckpointStem.size());
    // The tag runs to the first dot, so it cannot hold one itself. The plain checkpoint
    // "flight-in-progress.json" leaves "json" with no dot after it and so has no tag; with
    // ".orphan-…" behind it "json" would be the tag, but the extension test below then fails.
    const std::size_t end = name.find('.');
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    const std::string_view rest = name.substr(end);
    // After the extension the name must end or go on with a dot:
    // "flight-in-progress.a.json.orphan-…" passes this test, "flight-in-progress.a.jsonx" does
    // not.
    if (!rest.starts_with(kCheckpointExtension) ||
        (rest.size() > kCheckpointExtension.size() && rest[kCheckpointExtension.size()] != '.'))
        return std::nullopt;
    const std::string_view tag = name.substr(0, end);
    if (!CheckpointWriter::fromTag(tag)) return std::nullopt;
    return std::string(tag);
}

}  // namespace

FlightStore FlightStore::inSupportFolder(const fs::path& supportFolder) {
    return FlightStore{supportFolder / "Flights", supportFolder / "flight-in-progress.json", std::stop_source()};
}

FlightStore FlightStore::withCheckpointOf(std::string_view writerTag) const {
    // The copy keeps the flights folder and the stop state, so only the checkpoint differs and a
    // stop asked of either store stops both.
    FlightStore store = *this;
    store.inProgressURL = inProgressURL.parent_path() /
                          (std::string(kCheckpointStem) + std::string(writerTag) + std::string(kCheckpointExtension));
    return store;
}

bool FlightStore::isNoRoom(std::error_code error) {
    // std::errc has no name for a spent quota, so the raw errno is compared instead. Two
    // error_codes are equal only when their categories match too, so the quota is recognised only
    // in an error of the generic category.
    return error == std::errc::no_space_on_device || error == std::error_code(EDQUOT, std::generic_category());
}

fs::path FlightStore::fileFor(const Uuid& id) const { return directory / (id.text() + ".json"); }

std::error_code FlightStore::save(const FlightRecord& record) const {
    // The folder must stand before the write, which puts its file there; if it cannot be made,
    // that error is returned and nothing is written.
    if (const std::error_code error = createPrivateDirectories(directory)) return error;
    return writeFileAtomically(fileFor(record.id), encodeFlightRecord(record));
}

namespace {

// Reads the file, decodes it, and only when that fails asks for the schema version alone. The
// order tells apart a file that could not be read, one of another schema and one that is damaged.
FlightStore::LoadResult loadFile(const fs::path& file, Links links) {
    using StoreError = FlightStore::StoreError;
    std::string buffer;
    const auto size = readWholeFile(file, buffer, kFlightReadPadding, kMaxFlightFileBytes, links);
    if (!size) return StoreError::inaccessible();
    // The view ends at the size read, not at the buffer's end, because the buffer also has room
    // for the padding the decoder needs.
    const std::string_view bytes(buffer.data(), *size);
    if (auto record = decodePaddedFlightRecord(bytes)) {
        // A file of another schema may still decode; its version is then reported and the record
        // dropped, so a caller is never handed a record of a schema it does not know.
        if (record->schemaVersion != FlightRecord::kSchemaVersion)
            return StoreError::unsupportedSchema(record->schemaVersion);
        return std::move(*record);
    }
    // Another schema may have a shape that does not decode at all. If its version can still be
    // found, the file counts as unsupported, not damaged; with the current version, or none, it is
    // unreadable.
    const auto version = probeSchemaVersion(bytes);
    if (version && *version != FlightRecord::kSchemaVersion) return StoreError::unsupportedSchema(*version);
    return StoreError::unreadable();
}

}  // namespace

FlightStore::LoadResult FlightStore::load(const fs::path& file) const {
    auto result = loadFile(file, Links::follow);
    // Callers of load see only two kinds of error; storeLeftoverWrites needs the third and
    // therefore uses loadLeftover.
    if (const auto* error = std::get_if<StoreError>(&result); error && error->kind == StoreError::Kind::inaccessible)
        return StoreError::unreadable();
    return result;
}

FlightStore::LoadResult FlightStore::loadLeftover(const fs::path& file) const { return loadFile(file, Links::refuse); }

namespace {

// The entries of `folder` whose name `wanted` takes, in listing order; none when it cannot be listed.
template <class Wanted>
std::vector<fs::path> entriesOf(const fs::path& folder, Wanted wanted) {
    std::vector<fs::path> found;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return found;
    // An error part way ends the loop, and the entries found up to then are still returned.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        if (wanted(it->path())) found.push_back(it->path());
    }
    return found;
}

// Each file's flight, or nothing for one that is unreadable or of another schema.
// Files are handed out one at a time, so a few large ones do not leave the other
// threads idle; each thread reuses one buffer for every file it reads.
std::vector<std::optional<FlightRecord>> decodeAll(const std::vector<fs::path>& files, unsigned threads,
                                                   const std::stop_token& stop) {
    // One slot per file, sized before any thread starts: each thread writes only the slots of the
    // files it took, so no lock is needed and the results keep the order of `files`.
    std::vector<std::optional<FlightRecord>> decoded(files.size());
    // fetch_add gives each index to exactly one thread. Relaxed order is enough, as the results
    // are read only after the joins.
    std::atomic<std::size_t> next{0};
    std::mutex failedLock;
    std::exception_ptr failed;  // the first exception of a helper (out of memory), raised here as before
    const auto decode = [&] {
        std::string buffer;  // each file is read where it lies, without a copy
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < files.size();) {
            // The index just taken is given up, so its slot stays empty like that of an unreadable
            // file.
            if (stop.stop_requested()) return;
            const auto size = readWholeFile(files[i], buffer, kFlightReadPadding);
            if (!size) continue;
            auto record = decodePaddedFlightRecord({buffer.data(), *size});
            if (record && record->schemaVersion == FlightRecord::kSchemaVersion) decoded[i] = std::move(record);
        }
    };
    const auto work = [&] {
        // An exception leaving a thread's function would end the process, so it is caught here and
        // carried to the calling thread.
        try {
            decode();
        } catch (...) {
            // Every later fetch_add now gives an index past the end; a thread in the middle of a
            // file finishes that one first.
            next = files.size();  // the others stop too
            const std::lock_guard lock(failedLock);
            if (!failed) failed = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(threads, files.size());
    // Counts from 1 because the calling thread works too: 4 threads for 3 files give `wanted` 3
    // and two helpers, and 1 thread gives none.
    for (std::size_t n = 1; n < wanted; ++n) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those running (and this one) do the rest
        }
    }
    // work lets no exception out, so the joins below are reached; destroying a thread not yet
    // joined would end the process.
    work();
    for (std::thread& helper : helpers) helper.join();
    // Rethrown only after the joins, when no helper uses the locals any more and `failed` can be
    // read without its lock.
    if (failed) std::rethrow_exception(failed);
    return decoded;
}

}  // namespace

std::vector<FlightRecord> FlightStore::loadAll() const {
    // hardware_concurrency may return 0 when the count is not known; the clamp makes that 1, and
    // 32 cores become 8.
    return loadAll(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxLoadThreads));
}

std::vector<FlightRecord> FlightStore::loadAll(unsigned threads) const {
    // Case-sensitive on purpose.
    const std::vector<fs::path> files =
        entriesOf(directory, [](const fs::path& file) { return file.extension() == ".json"; });
    std::vector<FlightRecord> records;
    // Clamped here as well, since this overload takes any number from its caller: 0 becomes 1.
    for (auto& record : decodeAll(files, std::clamp(threads, 1u, kMaxLoadThreads), stopping.get_token()))
        if (record) records.push_back(std::move(*record));
    std::sort(records.begin(), records.end(), [](const FlightRecord& a, const FlightRecord& b) {
        if (a.startedAt != b.startedAt) return a.startedAt > b.startedAt;
        return a.id > b.id;
    });
    return records;
}

std::error_code FlightStore::writeInProgress(const FlightRecord& record) const {
    return writeFileAtomically(inProgressURL, encodeFlightRecord(record));
}

std::error_code FlightStore::writeInProgress(const FlightRecord& record, EncodedTrack& track) const {
    const FlightDocument document = encodeFlightRecord(record, track);
    // The pieces are views, written in this order; `document` and `track` must both stay unchanged
    // until the write returns.
    const std::string_view pieces[] = {document.head, document.track, document.tail};
    return writeFileAtomically(inProgressURL, pieces);
}

std::error_code FlightStore::writeOrphan(const FlightRecord& record) const {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    // Fixed width and UTC, so names sort by time. The stamp must hold no dot, or orphans would
    // take the name for one set aside again. It fills 16 characters and the closing null, well
    // within the buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    // The id comes last, where storeLeftoverWrites cuts it off, and it keeps two flights written
    // in the same second apart.
    const fs::path file = inProgressURL.parent_path() / (orphanPrefix(inProgressURL) + stamp + "-" + record.id.text());
    return writeFileAtomically(file, encodeFlightRecord(record));
}

void FlightStore::remove(const fs::path& file) const {
    // The overload with an error code reports failure there instead of throwing. A link is removed
    // itself, not what it points to.
    std::error_code ignored;
    fs::remove(file, ignored);
}

bool FlightStore::hasInProgress() const {
    std::error_code error;
    // Links are not followed, so one that points nowhere still counts as present.
    const auto status = fs::symlink_status(inProgressURL, error);
    // Any doubt counts as present: the caller then leaves the name alone. A folder on the
    // way that is not one leaves no doubt.
    if (error) return error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory;
    return fs::exists(status);
}

std::optional<fs::path> FlightStore::setAsideInProgress(std::string_view reason) const {
    std::error_code error;
    auto moved = setAside(inProgressURL, reason, error);
    if (moved) {
        // `reason` is a view and need not end in a null, hence the printed length.
        std::fprintf(stderr, "JOVRA Desktop: the flight checkpoint was kept as %s (%.*s)\n",
                     escapedControls(moved->string()).c_str(), int(reason.size()), reason.data());
    } else if (error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
        std::fprintf(stderr, "JOVRA Desktop: the flight checkpoint %s could not be moved aside (%s)\n",
                     escapedControls(inProgressURL.string()).c_str(), error.message().c_str());
    }
    return moved;
}

bool FlightStore::covers(const FlightRecord& stored, const FlightRecord& other) {
    // Events are compared by number alone, not by content. With equal events, a stored track to
    // 120 s covers one to 100 s but not one to 130 s.
    if (stored.events.size() < other.events.size()) return false;
    if (other.track.empty()) return true;
    return !stored.track.empty() && stored.track.back().simTimeSec >= other.track.back().simTimeSec;
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporarySuffixLength = 6;

// The name an atomic write's temporary file was meant to become (".<name>.tmp-XXXXXX"
// gives "<name>"), or nothing for any other name, a set-aside one included.
std::optional<std::string> temporaryTarget(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    // Searched from the end, as the target's own name may contain the mark. In
    // ".a.json.tmp-k3Xy9Q" the mark is at 7, six characters follow it, and the target is "a.json".
    // A mark at 0 or 1 would leave an empty target.
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark <= 1 || name.size() - mark - kTemporaryMark.size() != kTemporarySuffixLength)
        return std::nullopt;
    // The cast is needed because isalnum is undefined for a negative char, which a byte outside
    // ASCII can be.
    for (std::size_t i = mark + kTemporaryMark.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return std::nullopt;
    return name.substr(1, mark - 1);
}

// Moves `file` aside for `reason` and logs where, or that it could not; `what` says what it is.
void setAsideAndTell(const fs::path& file, std::string_view reason, const char* what) {
    std::error_code failure;
    if (const auto moved = setAside(file, reason, failure))
        std::fprintf(stderr, "JOVRA Desktop: %s, %s, was kept as %s (%.*s)\n", escapedControls(file.string()).c_str(),
                     what, escapedControls(moved->string()).c_str(), int(reason.size()), reason.data());
    else
        std::fprintf(stderr, "JOVRA Desktop: %s, %s, could not be moved aside (%s)\n",
                     escapedControls(file.string()).c_str(), what, failure.message().c_str());
}

// A write left behind, and the name of the flight file its flight belongs in.
struct Leftover {
    fs::path file;
    std::string flightFile;
};

}  // namespace

std::vector<Uuid> FlightStore::storeLeftoverWrites(std::uint64_t largestWrite,
                                                   const std::function<void(const FlightRecord&)>& stored) const {
    // Both folders are listed in full before anything is moved, removed or stored, so those
    // changes cannot disturb the listing.
    std::vector<Leftover> leftovers;
    // In the flights folder: ".<id>.json.tmp-XXXXXX", meant to be "<id>.json".
    for (fs::path& file : entriesOf(directory, [](const fs::path& file) {
             const auto target = temporaryTarget(file.filename().string());
             // Longer than five characters means that something stands before ".json".
             return target && target->size() > 5 && target->ends_with(".json");
         }))
        leftovers.push_back({file, *temporaryTarget(file.filename().string())});
    // Beside the checkpoint, a flight kept at quit: ".<checkpoint>.orphan-<time>-<id>.tmp-XXXXXX".
    const std::string prefix = orphanPrefix(inProgressURL);
    // A UUID as text: 32 hexadecimal digits and four hyphens.
    constexpr std::size_t kIdLength = 36;
    // Takes the id from the end, so the time before it is not parsed. With the prefix
    // "flight-in-progress.json.orphan-" (31 characters) and a 16-character time, the target has
    // 84: the hyphen is at 47 and the id starts at 48.
    const auto orphanId = [&](const fs::path& file) -> std::optional<std::string> {
        const auto target = temporaryTarget(file.filename().string());
        if (!target || !target->starts_with(prefix) || target->size() < prefix.size() + kIdLength + 1 ||
            (*target)[target->size() - kIdLength - 1] != '-')
            return std::nullopt;
        return target->substr(target->size() - kIdLength);
    };
    // Splits the list so that each part is sorted alone and the flights folder comes first; a
    // flight kept at quit is then compared with whatever that first part has stored.
    const std::size_t inFlights = leftovers.size();
    for (fs::path& file :
         entriesOf(inProgressURL.parent_path(), [&](const fs::path& f) { return orphanId(f).has_value(); }))
        leftovers.push_back({file, *orphanId(file) + ".json"});
    const auto byName = [](const Leftover& a, const Leftover& b) { return a.file < b.file; };
    std::sort(leftovers.begin(), leftovers.begin() + std::ptrdiff_t(inFlights), byName);
    std::sort(leftovers.begin() + std::ptrdiff_t(inFlights), leftovers.end(), byName);

    std::vector<Uuid> storedIds;
    const auto setAsideLeftover = [](const fs::path& file, std::string_view reason) {
        setAsideAndTell(file, reason, "left by an interrupted write");
    };
    for (const auto& [file, flightFile] : leftovers) {
        if (stopRequested()) break;
        std::error_code statError;
        // Checked without following links and before any read: a link to a regular file is refused
        // too, and a FIFO is never opened, which could block.
        if (!fs::is_regular_file(fs::symlink_status(file, statError))) {
            setAsideLeftover(file, "not-a-file");
            continue;
        }
        // More than the recorder ever writes: not ours, and reading it would cost the start.
        if (const auto size = fs::file_size(file, statError); !statError && size > largestWrite) {
            setAsideLeftover(file, "too-large");
            continue;
        }
        // A file whose size could not be had also gets here; the read then decides what becomes of
        // it.
        auto loaded = loadLeftover(file);
        if (const auto* failure = std::get_if<StoreError>(&loaded)) {
            if (failure->kind == StoreError::Kind::unsupportedSchema) {
                setAsideLeftover(file, "newer-version");
            } else if (failure->kind == StoreError::Kind::inaccessible) {
                // Not ours to judge unread: it may hold a whole flight.
                setAsideLeftover(file, "unreadable");
            } else {
                // Our own write, cut off: nothing of it can be read.
                remove(file);
                std::fprintf(stderr, "JOVRA Desktop: %s, a half-written flight file, was removed\n",
                             escapedControls(file.string()).c_str());
            }
            continue;
        }
        FlightRecord& record = std::get<FlightRecord>(loaded);
        const fs::path target = fileFor(record.id);
        // The id inside the file must agree with the one in its name, or the flight would be
        // stored under a name the leftover never stood for.
        if (target.filename() != flightFile) {
            setAsideLeftover(file, "other-id");
            continue;
        }
        std::error_code targetError;
        // Anything at the target's name counts, even a link that points nowhere. Only a readable
        // copy that holds less than the leftover may be replaced by the save below.
        if (fs::exists(fs::symlink_status(target, targetError))) {
            const auto current = load(target);
            const auto* copy = std::get_if<FlightRecord>(&current);
            if (!copy) {
                setAsideLeftover(file, "stored-copy-unreadable");
                continue;
            }
            if (covers(*copy, record)) {
                remove(file);
                std::fprintf(stderr, "JOVRA Desktop: %s, a copy of flight %s already stored, was removed\n",
                             escapedControls(file.string()).c_str(), record.id.text().c_str());
                continue;
            }
        }
        if (const std::error_code saveError = save(record)) {
            std::fprintf(stderr,
                         "JOVRA Desktop: flight %s, left by an interrupted write, could not be stored (%s); "
                         "it stays in %s for the next start\n",
                         record.id.text().c_str(), saveError.message().c_str(), escapedControls(file.string()).c_str());
            continue;
        }
        // Removed only once the save has succeeded. If the process dies in between, the next start
        // finds the stored copy covering this one and removes it then.
        remove(file);
        std::fprintf(stderr, "JOVRA Desktop: flight %s, left by an interrupted write, is stored\n",
                     record.id.text().c_str());
        storedIds.push_back(record.id);
        if (stored) stored(record);
    }
    return storedIds;
}

bool FlightStore::setAsideUnlessAFile(const fs::path& file) const {
    std::error_code error;
    const auto status = fs::symlink_status(file, error);
    // Also false when nothing stands there or the status could not be had, so in doubt the file
    // stays where it is.
    if (!fs::exists(status) || fs::is_regular_file(status)) return false;
    setAsideAndTell(file, "not-a-file", "not a regular file");
    return true;
}

std::vector<std::string> FlightStore::checkpointWriterTags() const {
    std::vector<std::string> tags;
    for (const fs::path& file :
         entriesOf(inProgressURL.parent_path(), [](const fs::path& f) { return writerTagIn(f.filename().string()); }))
        tags.push_back(*writerTagIn(file.filename().string()));
    // One writer can have several files here, such as a checkpoint and a copy set aside. unique
    // drops only neighbouring duplicates, so the sort must come first.
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

std::vector<fs::path> FlightStore::orphans() const {
    const std::string prefix = orphanPrefix(inProgressURL);
    // One set aside again since ("….orphan-<time>-<id>.not-a-file-<time>") is not taken up again.
    std::vector<fs::path> found = entriesOf(inProgressURL.parent_path(), [&](const fs::path& file) {
        const std::string name = file.filename().string();
        // The search starts behind the prefix, because the checkpoint's own name has dots.
        return name.starts_with(prefix) && name.find('.', prefix.size()) == std::string::npos;
    });
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace jovra
