#pragma once

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace jovra {

// What a gallery's command line asks before anything is rendered: its usage (--help),
// the names of its states (--list), or a mistake (exit status 2). Nothing when the
// first word names the folder to fill. An option it does not know is a mistake, never
// a folder to fill.
inline std::optional<int> answerGalleryCommandLine(int argc, char** argv, const char* tool, const char* usage,
                                                   const std::function<void()>& listStates) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
        listStates();
        return 0;
    }
    if (argc < 2 || argv[1][0] == '-') {
        if (argc >= 2) std::fprintf(stderr, "%s: unknown option %s\n", tool, argv[1]);
        std::fputs(usage, stderr);
        return 2;
    }
    return std::nullopt;
}

}  // namespace jovra
