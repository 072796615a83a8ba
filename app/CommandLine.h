#pragma once

#include <optional>
#include <string>

namespace jovra {

// What the command line asks for, decided before any window opens or a running
// instance is asked to come forward: --help and --version answer and end, anything
// the program does not know ends with a one-line error, and Qt's own options
// (-platform, -display, -style...) are left for Qt.
struct CommandLine {
    static constexpr int usageErrorStatus = 2;

    // Set when the program ends at once with this status, printing `output` to
    // standard output and `error` (one line, with its newline) to standard error.
    std::optional<int> exitStatus;
    std::string output;
    std::string error;

    static CommandLine parse(int argc, const char* const* argv);
    static std::string helpText();
};

}  // namespace jovra
