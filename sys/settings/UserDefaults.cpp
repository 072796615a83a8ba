#include "sys/settings/UserDefaults.h"

#include "sys/settings/AppFolders.h"
#include "sys/settings/AtomicFile.h"
#include "sys/settings/SetAside.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

namespace jovra {

namespace {

// Settings hold plain values; a file nested deeper than this is damaged.
constexpr int maxNesting = 32;

nlohmann::json doubleToJson(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    std::error_code error;
    if (!std::filesystem::exists(file_, error)) return;
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // nlohmann reads numbers independently of the C locale. Values nested deeper than
    // any setting are dropped while parsing and make the file damaged: writing such a
    // value back would recurse until the stack runs out.
    bool tooDeep = false;
    auto parsed = nlohmann::json::parse(
        text.str(),
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > maxNesting) tooDeep = true;
            return !tooDeep;
        },
        /*allow_exceptions=*/false);
    if (in && parsed.is_object() && !tooDeep) {
        values_ = std::move(parsed);
        loadStatus_ = LoadStatus::loaded;
        return;
    }
    loadStatus_ = LoadStatus::unreadable;
    setAsideFile_ = setAside(file_, "unreadable", error);
    if (setAsideFile_) {
        std::fprintf(stderr, "JOVRA Desktop: the settings file could not be read; it was moved to %s\n",
                     setAsideFile_->c_str());
    } else {
        // Left in place: writeLocked() refuses to replace it.
        std::fprintf(stderr, "JOVRA Desktop: the settings file %s could not be read nor moved aside (%s)\n",
                     file_.c_str(), error.message().c_str());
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
    std::error_code error;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), error);
    if (error) return error;
    // Invalid UTF-8 in a key or text is replaced rather than failing the write.
    const std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return writeFileAtomically(file_, text);
}

}  // namespace jovra
