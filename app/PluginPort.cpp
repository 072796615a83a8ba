#include "app/PluginPort.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace jovra {

PluginPort PluginPort::from(const char* value) {
    PluginPort result;
    if (!value) return result;
    const char* end = value + std::strlen(value);
    unsigned long parsed = 0;
    auto [stop, error] = std::from_chars(value, end, parsed);
    if (error == std::errc() && stop == end && parsed >= 1 && parsed <= 65535) {
        result.port = static_cast<std::uint16_t>(parsed);
    } else {
        result.warning = std::string(variable) + "=\"" + value + "\" is not a port from 1 to 65535; using " +
                         std::to_string(standard);
    }
    return result;
}

PluginPort PluginPort::fromEnvironment() { return from(std::getenv(variable)); }

}  // namespace jovra
