#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jovra {

// The rules for every address the application talks to or hands on (the account
// service, the tile source, the update feed and the page it names): the URL is
// parsed whole, never prefix-matched.

// The base URL without trailing slashes, or none when it is not https (plain
// http only for a loopback host), carries user info, a query or a fragment,
// or holds characters that do not belong in a URL.
std::optional<std::string> checkedBaseURL(std::string_view text);

// An address to fetch a document from: the base URL's rule, with a query allowed.
bool isFeedURL(std::string_view text);

// A web page to show and open: https with a host and no user info; path, query
// and fragment may hold any character a URL allows, but no blank, control
// character, quote or angle bracket, so the opener gets one plain address.
bool isWebPageURL(std::string_view text);

// localhost, [::1] or a dotted quad in 127.0.0.0/8.
bool isLoopbackHost(std::string_view host);

}  // namespace jovra
