#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace jovra::account {

// A signed-in session at the account service.
struct AuthSession {
    // No real address is longer (RFC 5321 allows 254 bytes); a longer one is a bad
    // answer from the service, or a damaged record.
    static constexpr std::size_t maxEmailBytes = 254;

    std::string accessToken;
    std::string refreshToken;
    double expiresAt = 0;  // seconds since 1970-01-01 00:00 UTC
    std::string userID;
    std::string email;

    // A NaN expiry never equals anything, so such a session is unequal to itself.
    bool operator==(const AuthSession&) const = default;

    nlohmann::json toJSON() const;
    // All five keys are required with their types; other keys are ignored. An
    // e-mail address longer than maxEmailBytes makes it no session.
    static std::optional<AuthSession> fromJSON(const nlohmann::json& json);
};

}  // namespace jovra::account
