#include "flight/FlightStore.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "flight/FileContents.h"
#include "flight/FlightRecordJson.h"
#include "sys/settings/AtomicFile.h"
#include "sys/settings/SetAside.h"
#include "sys/text/EscapedControls.h"

namespace jovra {

namespace fs = std::filesystem;

FlightStore FlightStore::inSupportFolder(const fs::path& supportFolder) {
    return FlightStore{supportFolder / "Flights", supportFolder / "flight-in-progress.json"};
}

fs::path FlightStore::fileFor(const Uuid& id) const { return directory / (id.text() + ".json"); }

std::error_code FlightStore::save(const FlightRecord& record) const {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) return error;
    return writeFileAtomically(fileFor(record.id), encodeFlightRecord(record));
}

FlightStore::LoadResult FlightStore::load(const fs::path& file) const {
    std::string buffer;
    const auto size = readWholeFile(file, buffer, kFlightReadPadding);
    if (!size) return StoreError::unreadable();
    const std::string_view bytes(buffer.data(), *size);
    if (auto record = decodePaddedFlightRecord(bytes)) {
        if (record->schemaVersion != FlightRecord::kSchemaVersion)
            return StoreError::unsupportedSchema(record->schemaVersion);
        return std::move(*record);
    }
    const auto version = probeSchemaVersion(bytes);
    if (version && *version != FlightRecord::kSchemaVersion) return StoreError::unsupportedSchema(*version);
    return StoreError::unreadable();
}

namespace {

// The entries of `folder` whose name `wanted` takes, in listing order; none when it cannot be listed.
template <class Wanted>
std::vector<fs::path> entriesOf(const fs::path& folder, Wanted wanted) {
    std::vector<fs::path> found;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return found;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        if (wanted(it->path())) found.push_back(it->path());
    }
    return found;
}

// Each file's flight, or nothing for one that is unreadable or of another schema.
// Files are handed out one at a time, so a few large ones do not leave the other
// threads idle; each thread reuses one buffer for every file it reads.
std::vector<std::optional<FlightRecord>> decodeAll(const std::vector<fs::path>& files, unsigned threads) {
    std::vector<std::optional<FlightRecord>> decoded(files.size());
    std::atomic<std::size_t> next{0};
    std::mutex failedLock;
    std::exception_ptr failed;  // the first exception of a helper (out of memory), raised here as before
    const auto decode = [&] {
        std::string buffer;  // each file is read where it lies, without a copy
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < files.size();) {
            const auto size = readWholeFile(files[i], buffer, kFlightReadPadding);
            if (!size) continue;
            auto record = decodePaddedFlightRecord({buffer.data(), *size});
            if (record && record->schemaVersion == FlightRecord::kSchemaVersion) decoded[i] = std::move(record);
        }
    };
    const auto work = [&] {
        try {
            decode();
        } catch (...) {
            next = files.size();  // the others stop too
            const std::lock_guard lock(failedLock);
            if (!failed) failed = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min<std::size_t>(threads, files.size());
    for (std::size_t n = 1; n < wanted; ++n) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those running (and this one) do the rest
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    if (failed) std::rethrow_exception(failed);
    return decoded;
}

}  // namespace

std::vector<FlightRecord> FlightStore::loadAll() const {
    return loadAll(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxLoadThreads));
}

std::vector<FlightRecord> FlightStore::loadAll(unsigned threads) const {
    // Case-sensitive on purpose.
    const std::vector<fs::path> files =
        entriesOf(directory, [](const fs::path& file) { return file.extension() == ".json"; });
    std::vector<FlightRecord> records;
    for (auto& record : decodeAll(files, std::clamp(threads, 1u, kMaxLoadThreads)))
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
    const std::string_view pieces[] = {document.head, document.track, document.tail};
    return writeFileAtomically(inProgressURL, pieces);
}

std::error_code FlightStore::writeOrphan(const FlightRecord& record) const {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const fs::path file = inProgressURL.string() + "." + kOrphanReason + "-" + stamp + "-" + record.id.text();
    return writeFileAtomically(file, encodeFlightRecord(record));
}

void FlightStore::remove(const fs::path& file) const {
    std::error_code ignored;
    fs::remove(file, ignored);
}

bool FlightStore::hasInProgress() const {
    std::error_code error;
    const auto status = fs::symlink_status(inProgressURL, error);
    // Any doubt counts as present: the caller then leaves the name alone.
    return error ? error != std::errc::no_such_file_or_directory : fs::exists(status);
}

std::optional<fs::path> FlightStore::setAsideInProgress(std::string_view reason) const {
    std::error_code error;
    auto moved = setAside(inProgressURL, reason, error);
    if (moved) {
        std::fprintf(stderr, "JOVRA Desktop: the flight checkpoint was kept as %s (%.*s)\n",
                     escapedControls(moved->string()).c_str(), int(reason.size()), reason.data());
    } else {
        std::fprintf(stderr, "JOVRA Desktop: the flight checkpoint %s could not be moved aside (%s)\n",
                     escapedControls(inProgressURL.string()).c_str(), error.message().c_str());
    }
    return moved;
}

bool FlightStore::covers(const FlightRecord& stored, const FlightRecord& other) {
    if (stored.events.size() < other.events.size()) return false;
    if (other.track.empty()) return true;
    return !stored.track.empty() && stored.track.back().simTimeSec >= other.track.back().simTimeSec;
}

namespace {

constexpr std::string_view kTemporaryMark = ".json.tmp-";
constexpr std::size_t kTemporarySuffixLength = 6;

// The flight file a write's temporary file was meant to become (".<id>.json.tmp-XXXXXX"
// gives "<id>.json"), or nothing for any other name, a set-aside one included.
std::optional<std::string> temporaryTarget(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0 || name.size() - mark - kTemporaryMark.size() != kTemporarySuffixLength)
        return std::nullopt;
    for (std::size_t i = mark + kTemporaryMark.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return std::nullopt;
    return name.substr(1, mark - 1) + ".json";
}

}  // namespace

std::vector<FlightRecord> FlightStore::storeLeftoverWrites() const {
    std::vector<fs::path> files = entriesOf(
        directory, [](const fs::path& file) { return temporaryTarget(file.filename().string()).has_value(); });
    std::sort(files.begin(), files.end());

    std::vector<FlightRecord> stored;
    const auto setAsideLeftover = [](const fs::path& file, std::string_view reason) {
        std::error_code failure;
        if (const auto moved = setAside(file, reason, failure))
            std::fprintf(stderr, "JOVRA Desktop: %s, left by an interrupted write, was kept as %s (%.*s)\n",
                         escapedControls(file.string()).c_str(), escapedControls(moved->string()).c_str(),
                         int(reason.size()), reason.data());
        else
            std::fprintf(stderr, "JOVRA Desktop: %s, left by an interrupted write, could not be moved aside (%s)\n",
                         escapedControls(file.string()).c_str(), failure.message().c_str());
    };
    for (const fs::path& file : files) {
        std::error_code statError;
        if (!fs::is_regular_file(fs::symlink_status(file, statError))) {
            setAsideLeftover(file, "not-a-file");
            continue;
        }
        auto loaded = load(file);
        if (const auto* failure = std::get_if<StoreError>(&loaded)) {
            if (failure->kind == StoreError::Kind::unsupportedSchema) {
                setAsideLeftover(file, "newer-version");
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
        if (target.filename() != *temporaryTarget(file.filename().string())) {
            setAsideLeftover(file, "other-id");
            continue;
        }
        std::error_code targetError;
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
        remove(file);
        std::fprintf(stderr, "JOVRA Desktop: flight %s, left by an interrupted write, is stored\n",
                     record.id.text().c_str());
        stored.push_back(std::move(record));
    }
    return stored;
}

std::vector<fs::path> FlightStore::orphans() const {
    const std::string prefix = inProgressURL.filename().string() + "." + kOrphanReason + "-";
    std::vector<fs::path> found = entriesOf(inProgressURL.parent_path(), [&](const fs::path& file) {
        return file.filename().string().rfind(prefix, 0) == 0;
    });
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace jovra
