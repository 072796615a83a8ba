#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace jovra {

namespace {

constexpr std::string_view kProgram = "jovra-desktop";

// Qt's own options, which QGuiApplication, QApplication and the X11 platform
// read themselves, with one dash or two: those followed by a value, those that
// are alone, and those that carry their value after "=". On X11 -title and -icon
// stand for -qwindowtitle and -qwindowicon; the Wayland platform takes none of
// its own.
constexpr std::array<std::string_view, 16> kQtOptionsWithValue = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "title",         "icon",
    "style",           "stylesheet",         "name",          "visual"};
constexpr std::array<std::string_view, 6> kQtFlags = {"reverse", "widgetcount", "testability",
                                                      "nograb",  "dograb",      "sync"};
constexpr std::array<std::string_view, 5> kQtOptionsJoined = {"style", "stylesheet", "qmljsdebugger", "dialogs",
                                                              "fontengine"};

bool contains(const auto& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// An argument as it is shown in a message: control characters (C0, DEL and the
// UTF-8 form of C1) escaped, so a terminal is never sent a command it would obey.
std::string shown(std::string_view arg) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    const auto escape = [&out](unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (std::size_t i = 0; i < arg.size(); ++i) {
        const auto c = static_cast<unsigned char>(arg[i]);
        if (c == 0xc2 && i + 1 < arg.size() && static_cast<unsigned char>(arg[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(arg[i + 1]) <= 0x9f) {
            escape(c);
            escape(static_cast<unsigned char>(arg[++i]));
        } else if (c < 0x20 || c == 0x7f) {
            escape(c);
        } else {
            out += arg[i];
        }
    }
    return out;
}

CommandLine usageError(const std::string& message) {
    CommandLine result;
    result.exitStatus = CommandLine::usageErrorStatus;
    result.error = std::string(kProgram) + ": " + message + " (try '" + std::string(kProgram) + " --help')\n";
    return result;
}

}  // namespace

std::string CommandLine::helpText() {
    return "Usage: jovra-desktop [OPTION]...\n"
           "Webcam head tracking for the X-Plane flight simulator: tracks the face in the\n"
           "camera and moves the pilot's view through the OrvaneBridge plug-in.\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "\n"
           "Qt's own options (-platform, -display, -style and others) are passed to Qt.\n"
           "One instance runs per user; starting it again shows the running one's window\n"
           "and Flight Bar.\n"
           "The environment, the settings and the files it keeps: see jovra-desktop(1).\n";
}

CommandLine CommandLine::parse(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == "--help" || arg == "-h") return {0, helpText(), {}};
        if (arg == "--version") return {0, "JOVRA Desktop " JOVRA_VERSION "\n", {}};
        if (arg.size() < 2 || arg[0] != '-') return usageError("unexpected argument '" + shown(arg) + "'");
        const std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
        const auto equals = name.find('=');
        if (contains(kQtFlags, name)) continue;
        if (equals != std::string_view::npos && contains(kQtOptionsJoined, name.substr(0, equals))) continue;
        if (equals != std::string_view::npos || !contains(kQtOptionsWithValue, name))
            return usageError("unknown option '" + shown(arg) + "'");
        if (i + 1 >= argc) return usageError("option '" + shown(arg) + "' needs a value");
        ++i;
    }
    return {};
}

}  // namespace jovra
