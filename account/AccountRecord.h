#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "account/AuthSession.h"

namespace jovra::account {

// What is kept in the secret store while the user is signed in.
struct AccountRecord {
    AuthSession session;

    bool operator==(const AccountRecord&) const = default;

    // The stored text: {"session": {...}}.
    std::string encode() const;
    // None for text that is not JSON, lacks "session" or holds a bad session.
    static std::optional<AccountRecord> decode(std::string_view text);
};

}  // namespace jovra::account
