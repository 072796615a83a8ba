#include "account/AccountEndpoint.h"

#include "sys/net/UrlRules.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace jovra::account {
namespace {

constexpr double kTimeoutSec = 20;

// A key goes into a header: visible ASCII only, so it can never end the line.
bool isUsableKey(std::string_view key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

}  // namespace

AccountEndpoint::AccountEndpoint(std::shared_ptr<AccountTransport> transport, std::string_view baseURL,
                                 std::string_view publishableKey)
    : transport_(std::move(transport)) {
    if (isUsableKey(publishableKey) && transport_) {
        baseURL_ = checkedBaseURL(baseURL);
        key_ = std::string(publishableKey);
    }
}

AccountResult<HttpReply> AccountEndpoint::post(std::string_view path, std::string_view query, std::string body,
                                               const std::string* bearerToken) const {
    if (!baseURL_) {
        return AccountError::notConfigured;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = *baseURL_ + "/" + std::string(path);
    if (!query.empty()) {
        request.url += "?" + std::string(query);
    }
    request.body = std::move(body);
    request.timeoutSec = kTimeoutSec;
    request.headers = {{"Content-Type", "application/json"}, {"apikey", key_}};
    if (bearerToken != nullptr) {
        request.headers.emplace_back("Authorization", "Bearer " + *bearerToken);
    }
    auto outcome = transport_->perform(request);
    if (auto* error = std::get_if<TransportError>(&outcome)) {
        return *error;
    }
    return std::get<HttpReply>(std::move(outcome));
}

std::optional<std::string> errorCode(std::string_view body) {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    for (const char* key : {"error_code", "code", "error"}) {
        const auto it = json.find(key);
        if (it != json.end() && it->is_string()) {
            return it->get<std::string>();
        }
    }
    return std::nullopt;
}

}  // namespace jovra::account
