#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "account/AuthSession.h"

namespace jovra::account {

// What is kept in the secret store while the user is signed in.
struct AccountRecord {
    // Tokens, an address and a URL take a few kilobytes; a longer text is damaged.
    static constexpr std::size_t maxTextBytes = 64 * 1024;

    AuthSession session;
    // The base URL of the account service that issued the session: it is sent
    // nowhere else. Empty in records stored before the service was kept.
    std::string service = {};

    bool operator==(const AccountRecord&) const = default;

    // The stored text: {"session": {...}, "service": "..."}, without "service" when empty.
    std::string encode() const;
    // None for text that is not JSON, lacks "session", holds a bad session or a
    // "service" that is not a string, or is longer than maxTextBytes.
    static std::optional<AccountRecord> decode(std::string_view text);
};

}  // namespace jovra::account
