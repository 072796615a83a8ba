#include "sys/net/UrlRules.h"

#include <algorithm>
#include <cctype>

namespace jovra {
namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.begin(), [](char p, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == p;
           });
}

bool isHostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; }

bool isPathChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-._~%/").find(c) != std::string_view::npos;
}

// What RFC 3986 lets a path, query or fragment hold: unreserved and sub-delimiter
// characters, ':', '@', '/', '?' and percent escapes.
bool isUrlChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("-._~!$&'()*+,;=:@/?%").find(c) != std::string_view::npos;
}

bool allOf(std::string_view s, bool (*rule)(char)) { return std::all_of(s.begin(), s.end(), rule); }

// Percent escapes are complete: '%' followed by two hex digits.
bool escapesWhole(std::string_view s) {
    for (std::size_t i = s.find('%'); i != std::string_view::npos; i = s.find('%', i + 1)) {
        if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
            return false;
    }
    return true;
}

struct Parts {
    bool secure = false;
    std::string_view scheme;  // with "://"
    std::string_view authority;
    std::string_view host;
    std::string_view path;
    std::optional<std::string_view> query;     // after '?'
    std::optional<std::string_view> fragment;  // after '#'
};

// Splits an http or https URL with a valid host and port; none for anything else,
// user info included.
std::optional<Parts> split(std::string_view text) {
    Parts parts;
    std::string_view rest;
    if (startsWithNoCase(text, "https://")) {
        parts.secure = true;
        rest = text.substr(8);
    } else if (startsWithNoCase(text, "http://")) {
        rest = text.substr(7);
    } else {
        return std::nullopt;
    }
    parts.scheme = text.substr(0, text.size() - rest.size());
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        parts.query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    const auto slash = rest.find('/');
    const auto authority = rest.substr(0, slash);
    parts.authority = authority;
    parts.path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);

    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = authority.substr(0, close + 1);
        const auto inner = host.substr(1, host.size() - 2);
        if (inner.empty() || !std::all_of(inner.begin(), inner.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
            })) {
            return std::nullopt;
        }
        const auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return std::nullopt;
            }
            port = after.substr(1);
            if (port.empty()) {
                return std::nullopt;
            }
        }
    } else {
        const auto colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            if (port.empty()) {
                return std::nullopt;
            }
        }
        // Also refuses user info: '@' is no host character.
        if (host.empty() || !allOf(host, isHostChar)) {
            return std::nullopt;
        }
    }
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    parts.host = host;
    return parts;
}

// The base URL's rule without the trimming: https or a loopback http, a plain path.
std::optional<Parts> serviceParts(std::string_view text) {
    auto parts = split(text);
    if (!parts || !allOf(parts->path, isPathChar) || parts->fragment) {
        return std::nullopt;
    }
    if (!parts->secure && !isLoopbackHost(parts->host)) {
        return std::nullopt;
    }
    return parts;
}

}  // namespace

bool isLoopbackHost(std::string_view host) {
    if (host == "[::1]") {
        return true;
    }
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "localhost") {
        return true;
    }
    // 127.0.0.0/8 written as a dotted quad.
    if (lower.rfind("127.", 0) != 0) {
        return false;
    }
    int parts = 0;
    std::size_t start = 0;
    while (start <= lower.size()) {
        const auto end = std::min(lower.find('.', start), lower.size());
        const auto part = std::string_view(lower).substr(start, end - start);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(std::string(part)) > 255) {
            return false;
        }
        ++parts;
        start = end + 1;
    }
    return parts == 4;
}

std::optional<std::string> checkedBaseURL(std::string_view text) {
    const auto parts = serviceParts(text);
    if (!parts || parts->query) {
        return std::nullopt;
    }
    auto path = parts->path;
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    std::string base(parts->scheme);
    std::transform(base.begin(), base.end(), base.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    base.append(parts->authority);
    base.append(path);
    return base;
}

bool isFeedURL(std::string_view text) {
    const auto parts = serviceParts(text);
    return parts && (!parts->query || (allOf(*parts->query, isUrlChar) && escapesWhole(*parts->query)));
}

bool isWebPageURL(std::string_view text) {
    const auto parts = split(text);
    if (!parts || !parts->secure) {
        return false;
    }
    const auto ok = [](std::string_view s) { return allOf(s, isUrlChar) && escapesWhole(s); };
    return ok(parts->path) && ok(parts->query.value_or("")) && ok(parts->fragment.value_or(""));
}

}  // namespace jovra
