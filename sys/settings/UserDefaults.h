#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace jovra {

// The user's settings: one JSON object of keys in one file, read once when the
// store is made and written whole, atomically, on every change. Reads are typed
// and tell a missing key from a key that holds another type.
class UserDefaults {
public:
    enum class ReadStatus { found, absent, wrongType };

    template <class T>
    struct Read {
        ReadStatus status = ReadStatus::absent;
        T value{};

        bool found() const { return status == ReadStatus::found; }
        T valueOr(T fallback) const { return found() ? value : std::move(fallback); }
    };

    // What happened to the file when the store was made.
    enum class LoadStatus { loaded, noFile, unreadable };

    // Loads `file` if it exists. A file that is not a JSON object, is nested deeper
    // or is larger than settings ever are, or is no regular file (a FIFO, a device; a
    // link to a regular file is read) is moved aside under a name of its own (see setAside) so no later write can destroy it, the
    // log says where, and the store starts empty. One that cannot be moved aside is
    // never written over: every write then fails and values last for the session.
    explicit UserDefaults(std::filesystem::path file);

    // $XDG_CONFIG_HOME/JOVRA Desktop/settings.json; none without a home folder.
    static std::optional<std::filesystem::path> standardFile();

    Read<bool> readBool(const std::string& key) const;
    // Any JSON number, and the texts "NaN", "Infinity", "-Infinity" that stand for
    // the values JSON cannot hold.
    Read<double> readDouble(const std::string& key) const;
    // Whole numbers only: 2.5 is another type, not 2.
    Read<std::int64_t> readInt(const std::string& key) const;
    Read<std::string> readString(const std::string& key) const;

    // Each write stores the value and rewrites the file; the error, if the file
    // could not be written (the value is kept in memory either way).
    std::error_code set(const std::string& key, bool value);
    std::error_code set(const std::string& key, double value);
    std::error_code set(const std::string& key, std::int64_t value);
    std::error_code set(const std::string& key, int value) { return set(key, static_cast<std::int64_t>(value)); }
    std::error_code set(const std::string& key, const std::string& value);
    std::error_code set(const std::string& key, const char* value) { return set(key, std::string(value)); }
    std::error_code remove(const std::string& key);

    bool contains(const std::string& key) const;
    LoadStatus loadStatus() const { return loadStatus_; }
    const std::filesystem::path& file() const { return file_; }
    // Where an unreadable file was moved; none when nothing was.
    const std::optional<std::filesystem::path>& setAsideFile() const { return setAsideFile_; }

private:
    std::error_code store(const std::string& key, nlohmann::json value);
    std::error_code writeLocked() const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    nlohmann::json values_ = nlohmann::json::object();
    LoadStatus loadStatus_ = LoadStatus::noFile;
    std::optional<std::filesystem::path> setAsideFile_;
};

}  // namespace jovra
