#pragma once

#include <cstdint>
#include <string>

namespace jovra {

// The UDP port the pose sender sends to. OrvaneBridge listens on 49707; the
// environment variable JOVRA_PLUGIN_PORT moves it (test rigs run their own peer).
struct PluginPort {
    static constexpr std::uint16_t standard = 49707;
    static constexpr const char* variable = "JOVRA_PLUGIN_PORT";

    std::uint16_t port = standard;
    // Why a set value was ignored; empty when it was used or absent.
    std::string warning;

    // `value` is the variable's text, null when unset.
    static PluginPort from(const char* value);
    static PluginPort fromEnvironment();
};

}  // namespace jovra
