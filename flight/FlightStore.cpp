#include "flight/FlightStore.h"

#include <algorithm>

#include "flight/FileContents.h"
#include "flight/FlightRecordJson.h"
#include "sys/settings/AtomicFile.h"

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
    const auto bytes = readWholeFile(file);
    if (!bytes) return StoreError::unreadable();
    if (auto record = decodeFlightRecord(*bytes)) {
        if (record->schemaVersion != FlightRecord::kSchemaVersion)
            return StoreError::unsupportedSchema(record->schemaVersion);
        return std::move(*record);
    }
    const auto version = probeSchemaVersion(*bytes);
    if (version && *version != FlightRecord::kSchemaVersion) return StoreError::unsupportedSchema(*version);
    return StoreError::unreadable();
}

std::vector<FlightRecord> FlightStore::loadAll() const {
    std::vector<FlightRecord> records;
    std::error_code error;
    fs::directory_iterator it(directory, error);
    if (error) return records;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const fs::path& path = it->path();
        if (path.extension() != ".json") continue;  // case-sensitive on purpose
        const auto bytes = readWholeFile(path);
        if (!bytes) continue;
        auto record = decodeFlightRecord(*bytes);
        if (record && record->schemaVersion == FlightRecord::kSchemaVersion) records.push_back(std::move(*record));
    }
    std::sort(records.begin(), records.end(), [](const FlightRecord& a, const FlightRecord& b) {
        if (a.startedAt != b.startedAt) return a.startedAt > b.startedAt;
        return a.id > b.id;
    });
    return records;
}

std::error_code FlightStore::writeInProgress(const FlightRecord& record) const {
    return writeFileAtomically(inProgressURL, encodeFlightRecord(record));
}

void FlightStore::removeInProgress() const {
    std::error_code ignored;
    fs::remove(inProgressURL, ignored);
}

}  // namespace jovra
