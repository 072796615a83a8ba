#include "app/CommandLine.h"

#include "sys/text/EscapedControls.h"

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
        if (arg.size() < 2 || arg[0] != '-') return usageError("unexpected argument '" + escapedControls(arg) + "'");
        const std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
        const auto equals = name.find('=');
        if (contains(kQtFlags, name)) continue;
        if (equals != std::string_view::npos && contains(kQtOptionsJoined, name.substr(0, equals))) continue;
        if (equals != std::string_view::npos || !contains(kQtOptionsWithValue, name))
            return usageError("unknown option '" + escapedControls(arg) + "'");
        if (i + 1 >= argc) return usageError("option '" + escapedControls(arg) + "' needs a value");
        ++i;
    }
    return {};
}

}  // namespace jovra
