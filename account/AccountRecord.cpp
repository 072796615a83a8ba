#include "account/AccountRecord.h"

#include <nlohmann/json.hpp>

namespace jovra::account {

std::string AccountRecord::encode() const {
    // Replacing bad UTF-8 keeps encoding from throwing; stored texts came from JSON anyway.
    return nlohmann::json{{"session", session.toJSON()}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<AccountRecord> AccountRecord::decode(std::string_view text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto it = json.find("session");
    if (it == json.end()) {
        return std::nullopt;
    }
    auto session = AuthSession::fromJSON(*it);
    if (!session) {
        return std::nullopt;
    }
    return AccountRecord{std::move(*session)};
}

}  // namespace jovra::account
