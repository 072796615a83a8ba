#include "flightbar/MapTileCache.h"

#include "sys/settings/AppFolders.h"
#include "sys/settings/AtomicFile.h"
#include "sys/settings/PrivateDirectories.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace jovra {
namespace {

namespace fs = std::filesystem;
constexpr std::uintmax_t kLargestTile = 4u << 20;
constexpr int kWritesPerTrim = 32;

std::string hashName(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

}  // namespace

MapTileCache::MapTileCache(fs::path root, const MapTileSource& source, std::uintmax_t boundBytes)
    : root_(std::move(root)), folder_(root_ / hashName(source.urlTemplate)), bound_(boundBytes) {}

std::optional<fs::path> MapTileCache::standardRoot() {
    auto base = AppFolders::cacheDirectory();
    if (!base) return std::nullopt;
    return *base / "tiles";
}

fs::path MapTileCache::file(const MapTileSource::Key& key) const {
    return folder_ / std::to_string(key.z) / std::to_string(key.x) / (std::to_string(key.y) + ".tile");
}

std::optional<std::string> MapTileCache::read(const MapTileSource::Key& key) {
    const fs::path path = file(key);
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error || size == 0 || size > kLargestTile) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return std::nullopt;
    // Touched, so the trim keeps what is in use.
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
    return bytes;
}

void MapTileCache::write(const MapTileSource::Key& key, const std::string& bytes) {
    if (bytes.empty() || bytes.size() > kLargestTile) return;
    const fs::path path = file(key);
    if (createPrivateDirectories(path.parent_path()) || writeFileAtomically(path, bytes)) return;
    bool due = false;
    {
        std::lock_guard lock(mutex_);
        due = ++writesSinceTrim_ >= kWritesPerTrim;
        if (due) writesSinceTrim_ = 0;
    }
    if (due) trim();
}

void MapTileCache::remove(const MapTileSource::Key& key) {
    std::error_code error;
    fs::remove(file(key), error);
}

void MapTileCache::trim() {
    std::lock_guard lock(mutex_);
    struct Entry {
        fs::path path;
        std::uintmax_t size;
        fs::file_time_type used;
    };
    std::vector<Entry> entries;
    std::vector<fs::path> folders;
    std::uintmax_t total = 0;
    std::error_code error;
    // The whole cache: a template set before left its tiles in a folder of its own.
    for (auto it = fs::recursive_directory_iterator(root_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->is_directory(error)) {
            folders.push_back(it->path());
            continue;
        }
        if (!it->is_regular_file(error)) continue;
        const auto size = it->file_size(error);
        const auto used = it->last_write_time(error);
        if (error) continue;
        entries.push_back({it->path(), size, used});
        total += size;
    }
    if (total <= bound_) return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& e : entries) {
        if (total <= bound_ * 9 / 10) break;
        if (fs::remove(e.path, error)) total -= e.size;
    }
    // Folders left empty go too, deepest first (a folder with anything in it stays).
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) fs::remove(*it, error);
}

}  // namespace jovra
