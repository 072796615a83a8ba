#include "sys/settings/UserDefaults.h"

#include "sys/settings/AppFolders.h"
#include "sys/settings/AtomicFile.h"
#include "sys/settings/SetAside.h"
#include "sys/text/EscapedControls.h"
#include "sys/settings/PrivateDirectories.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>

namespace jovra {

namespace {

// Settings hold plain values; a file nested deeper than this is damaged.
constexpr int maxNesting = 32;

// Far beyond what settings ever take; a longer file is damaged, not read whole.
constexpr std::size_t maxFileBytes = 1 << 20;

struct FileText {
    enum class Status { read, notAFile, failed };
    Status status = Status::failed;
    std::string text;
};

// The file's text, read only when it is a regular file (a link to one is fine) of at
// most maxFileBytes: a FIFO would block the launch, a device may never end.
FileText readSettingsText(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return {};
    if (!S_ISREG(info.st_mode)) return {FileText::Status::notAFile, {}};
    // Non-blocking, should the file have been swapped for a FIFO since.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {};
    FileText result;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.status = FileText::Status::notAFile;
    } else {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || result.text.size() + static_cast<std::size_t>(n) > maxFileBytes) break;
            if (n == 0) {
                result.status = FileText::Status::read;
                break;
            }
            result.text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (result.status != FileText::Status::read) result.text.clear();
    return result;
}

nlohmann::json doubleToJson(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code error;
    if (!std::filesystem::exists(file_, error)) return;
    const FileText text = readSettingsText(file_);
    // nlohmann reads numbers independently of the C locale. Values nested deeper than
    // any setting are dropped while parsing and make the file damaged: writing such a
    // value back would recurse until the stack runs out.
    bool tooDeep = false;
    auto parsed = nlohmann::json::parse(
        text.text,
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > maxNesting) tooDeep = true;
            return !tooDeep;
        },
        /*allow_exceptions=*/false);
    if (text.status == FileText::Status::read && parsed.is_object() && !tooDeep) {
        values_ = std::move(parsed);
        loadStatus_ = LoadStatus::loaded;
        return;
    }
    loadStatus_ = LoadStatus::unreadable;
    setAsideFile_ = setAside(file_, text.status == FileText::Status::notAFile ? "not-a-file" : "unreadable", error);
    if (setAsideFile_) {
        std::fprintf(stderr, "JOVRA Desktop: the settings file could not be read; it was moved to %s\n",
                     escapedControls(setAsideFile_->string()).c_str());
    } else {
        // Left in place: writeLocked() refuses to replace it.
        std::fprintf(stderr, "JOVRA Desktop: the settings file %s could not be read nor moved aside (%s)\n",
                     escapedControls(file_.string()).c_str(), error.message().c_str());
    }
}

std::optional<std::filesystem::path> UserDefaults::standardFile() {
    auto dir = AppFolders::configDirectory();
    if (!dir) return std::nullopt;
    return *dir / "settings.json";
}

UserDefaults::Read<bool> UserDefaults::readBool(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    if (!it->is_boolean()) return {ReadStatus::wrongType, false};
    return {ReadStatus::found, it->get<bool>()};
}

UserDefaults::Read<double> UserDefaults::readDouble(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    if (it->is_number()) return {ReadStatus::found, it->get<double>()};
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        if (text == "NaN") return {ReadStatus::found, std::numeric_limits<double>::quiet_NaN()};
        if (text == "Infinity") return {ReadStatus::found, std::numeric_limits<double>::infinity()};
        if (text == "-Infinity") return {ReadStatus::found, -std::numeric_limits<double>::infinity()};
    }
    return {ReadStatus::wrongType, 0.0};
}

UserDefaults::Read<std::int64_t> UserDefaults::readInt(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    // Above INT64_MAX a whole number does not fit: another type, not a wrapped value.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return {ReadStatus::wrongType, 0};
    if (it->is_number_integer()) return {ReadStatus::found, it->get<std::int64_t>()};
    return {ReadStatus::wrongType, 0};
}

UserDefaults::Read<std::string> UserDefaults::readString(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    if (!it->is_string()) return {ReadStatus::wrongType, {}};
    return {ReadStatus::found, it->get<std::string>()};
}

bool UserDefaults::contains(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

std::error_code UserDefaults::set(const std::string& key, bool value) { return store(key, value); }
std::error_code UserDefaults::set(const std::string& key, double value) { return store(key, doubleToJson(value)); }
std::error_code UserDefaults::set(const std::string& key, std::int64_t value) { return store(key, value); }
std::error_code UserDefaults::set(const std::string& key, const std::string& value) { return store(key, value); }

std::error_code UserDefaults::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
    return writeLocked();
}

std::error_code UserDefaults::store(const std::string& key, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
    return writeLocked();
}

std::error_code UserDefaults::writeLocked() const {
    // A damaged file that could not be moved aside is still the user's only copy.
    if (loadStatus_ == LoadStatus::unreadable && !setAsideFile_) return std::make_error_code(std::errc::file_exists);
    if (file_.has_parent_path())
        if (const std::error_code error = createPrivateDirectories(file_.parent_path())) return error;
    // Invalid UTF-8 in a key or text is replaced rather than failing the write.
    const std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return writeFileAtomically(file_, text);
}

}  // namespace jovra
