#include "account/AccountRecord.h"

#include <nlohmann/json.hpp>

namespace jovra::account {

std::string AccountRecord::encode() const {
    // Replacing bad UTF-8 keeps encoding from throwing; stored texts came from JSON anyway.
    nlohmann::json json{{"session", session.toJSON()}};
    if (!service.empty()) {
        json["service"] = service;
    }
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<AccountRecord> AccountRecord::decode(std::string_view text) {
    if (text.size() > maxTextBytes) {
        return std::nullopt;
    }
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
    std::string service;
    if (const auto issuer = json.find("service"); issuer != json.end()) {
        if (!issuer->is_string()) {
            return std::nullopt;
        }
        service = issuer->get<std::string>();
    }
    return AccountRecord{std::move(*session), std::move(service)};
}

}  // namespace jovra::account
