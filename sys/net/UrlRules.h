#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jovra {

// The rule for every address of a service the application talks to (the account
// service, the tile source, the update feed): the URL is parsed whole, never
// prefix-matched.

// The base URL without trailing slashes, or none when it is not https (plain
// http only for a loopback host), carries user info, a query or a fragment,
// or holds characters that do not belong in a URL.
std::optional<std::string> checkedBaseURL(std::string_view text);

// localhost, [::1] or a dotted quad in 127.0.0.0/8.
bool isLoopbackHost(std::string_view host);

}  // namespace jovra
