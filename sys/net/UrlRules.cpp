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
    bool secure = false;
    std::string_view rest;
    if (startsWithNoCase(text, "https://")) {
        secure = true;
        rest = text.substr(8);
    } else if (startsWithNoCase(text, "http://")) {
        rest = text.substr(7);
    } else {
        return std::nullopt;
    }
    const auto slash = rest.find('/');
    const auto authority = rest.substr(0, slash);
    auto path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);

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
        if (host.empty() || !std::all_of(host.begin(), host.end(), isHostChar)) {
            return std::nullopt;
        }
    }
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    if (!std::all_of(path.begin(), path.end(), isPathChar)) {
        return std::nullopt;  // also refuses '?', '#', '@' and blanks
    }
    if (!secure && !isLoopbackHost(host)) {
        return std::nullopt;
    }
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    std::string base(text.substr(0, text.size() - rest.size()));
    std::transform(base.begin(), base.end(), base.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    base.append(authority);
    base.append(path);
    return base;
}

}  // namespace jovra
