#include "flight/CheckpointWriter.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <fstream>

namespace jovra {

namespace {

// Letters and digits only, at most 64: the dashes of a boot id and whatever a host name
// holds never reach a file name, nor split its tag.
std::string alphanumeric(std::string_view text) {
    std::string kept;
    for (const char c : text) {
        if (kept.size() == 64) break;
        if (std::isalnum(static_cast<unsigned char>(c))) kept.push_back(c);
    }
    return kept;
}

std::string firstLineOf(const char* file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return alphanumeric(line);
}

std::string machineId() {
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
        if (std::string id = firstLineOf(file); !id.empty()) return id;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        if (std::string name = alphanumeric(host); !name.empty()) return name;
    return "localhost";
}

bool runs(pid_t pid) {
    // EPERM: it runs, as another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

CheckpointWriter CheckpointWriter::current() {
    static const std::string machine = machineId();
    static const std::string boot = firstLineOf("/proc/sys/kernel/random/boot_id");
    return {machine, boot, ::getpid()};
}

std::string CheckpointWriter::tag() const { return machine + "-" + boot + "-" + std::to_string(pid); }

std::optional<CheckpointWriter> CheckpointWriter::fromTag(std::string_view tag) {
    const std::size_t first = tag.find('-');
    const std::size_t second = first == std::string_view::npos ? first : tag.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    CheckpointWriter writer{std::string(tag.substr(0, first)), std::string(tag.substr(first + 1, second - first - 1))};
    const std::string_view pid = tag.substr(second + 1);
    const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), writer.pid);
    if (error != std::errc() || end != pid.data() + pid.size() || writer.pid <= 0 || writer.machine.empty() ||
        alphanumeric(writer.machine) != writer.machine || alphanumeric(writer.boot) != writer.boot)
        return std::nullopt;
    return writer;
}

bool CheckpointWriter::outlived(const CheckpointWriter& other) const {
    if (other == *this || other.machine != machine) return false;
    // An earlier boot's processes are gone, whatever its process ids are now.
    return other.boot != boot || !runs(other.pid);
}

}  // namespace jovra
