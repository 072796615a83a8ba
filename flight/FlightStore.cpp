#include "flight/FlightStore.h"

#include <algorithm>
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
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator it(directory, error);
    if (error) return {};
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        if (it->path().extension() == ".json") files.push_back(it->path());  // case-sensitive on purpose
    }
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
        std::fprintf(stderr, "JOVRA Desktop: the flight checkpoint was kept as %s (%.*s)\n", moved->c_str(),
                     int(reason.size()), reason.data());
    } else {
        std::fprintf(stderr, "JOVRA Desktop: the flight checkpoint %s could not be moved aside (%s)\n",
                     inProgressURL.c_str(), error.message().c_str());
    }
    return moved;
}

std::vector<fs::path> FlightStore::orphans() const {
    std::vector<fs::path> found;
    const std::string prefix = inProgressURL.filename().string() + "." + kOrphanReason + "-";
    std::error_code error;
    fs::directory_iterator it(inProgressURL.parent_path(), error);
    if (error) return found;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        if (it->path().filename().string().rfind(prefix, 0) == 0) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace jovra
