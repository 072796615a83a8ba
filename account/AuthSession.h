#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace jovra::account {

// A signed-in session at the account service.
struct AuthSession {
    std::string accessToken;
    std::string refreshToken;
    double expiresAt = 0;  // seconds since 1970-01-01 00:00 UTC
    std::string userID;
    std::string email;

    // A NaN expiry never equals anything, so such a session is unequal to itself.
    bool operator==(const AuthSession&) const = default;

    nlohmann::json toJSON() const;
    // All five keys are required with their types; other keys are ignored.
    static std::optional<AuthSession> fromJSON(const nlohmann::json& json);
};

}  // namespace jovra::account
