#include "account/AuthSession.h"

#include <nlohmann/json.hpp>

namespace jovra::account {

nlohmann::json AuthSession::toJSON() const {
    return nlohmann::json{
        {"accessToken", accessToken},
        {"refreshToken", refreshToken},
        {"expiresAt", expiresAt},
        {"userID", userID},
        {"email", email},
    };
}

std::optional<AuthSession> AuthSession::fromJSON(const nlohmann::json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto text = [&](const char* key) -> const std::string* {
        const auto it = json.find(key);
        return it != json.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    const auto* access = text("accessToken");
    const auto* refresh = text("refreshToken");
    const auto* user = text("userID");
    const auto* email = text("email");
    const auto expires = json.find("expiresAt");
    if (access == nullptr || refresh == nullptr || user == nullptr || email == nullptr || expires == json.end() ||
        !expires->is_number() || email->size() > maxEmailBytes) {
        return std::nullopt;
    }
    return AuthSession{*access, *refresh, expires->get<double>(), *user, *email};
}

}  // namespace jovra::account
