#include "account/SupabaseAuth.h"

#include "account/AccountRecord.h"

#include <nlohmann/json.hpp>

namespace jovra::account {
namespace {

constexpr double kDefaultLifetimeSec = 3600;

// Body text of a request; bad UTF-8 in a typed address must not throw here.
std::string jsonText(const nlohmann::json& body) {
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

SupabaseAuth::SupabaseAuth(AccountEndpoint endpoint, std::function<double()> now)
    : endpoint_(std::move(endpoint)), now_(std::move(now)) {}

AccountResult<HttpReply> SupabaseAuth::post(std::string_view path, std::string_view query, const std::string& body,
                                            const std::string* bearer) const {
    return endpoint_.post(path, query, body, bearer);
}

AccountError SupabaseAuth::codeCallError(int status, std::string_view body, AccountError fallback) {
    if (status == 429) {
        return AccountError::tooManyRequests;
    }
    if (const auto code = errorCode(body); code && code->find("rate_limit") != std::string::npos) {
        return AccountError::tooManyRequests;
    }
    return status < 500 ? fallback : AccountError::server;
}

AccountResult<Done> SupabaseAuth::sendCode(const std::string& email) const {
    auto reply = post("auth/v1/otp", {}, jsonText({{"email", email}, {"create_user", true}}));
    if (!reply) {
        return reply.failure();
    }
    if (!isSuccess(reply.value().status)) {
        return codeCallError(reply.value().status, reply.value().body, AccountError::invalidEmail);
    }
    return Done{};
}

AccountResult<AuthSession> SupabaseAuth::verify(const std::string& email, const std::string& code) const {
    auto reply = post("auth/v1/verify", {}, jsonText({{"type", "email"}, {"email", email}, {"token", code}}));
    if (!reply) {
        return reply.failure();
    }
    if (!isSuccess(reply.value().status)) {
        return codeCallError(reply.value().status, reply.value().body, AccountError::wrongOrExpiredCode);
    }
    return session(reply.value().body, email);
}

AccountResult<AuthSession> SupabaseAuth::refresh(const AuthSession& old) const {
    auto reply = post("auth/v1/token", "grant_type=refresh_token", jsonText({{"refresh_token", old.refreshToken}}));
    if (!reply) {
        return reply.failure();
    }
    const auto status = reply.value().status;
    if (isSuccess(status)) {
        return session(reply.value().body, old.email);
    }
    if (status == 429) {
        return AccountError::tooManyRequests;
    }
    // The service names why it refused a refresh token; a bare 4xx is no such answer.
    if (status >= 400 && status <= 499 && errorCode(reply.value().body)) {
        return AccountError::sessionEnded;
    }
    return AccountError::server;
}

void SupabaseAuth::logout(const AuthSession& session) const {
    (void)post("auth/v1/logout", "scope=local", "{}", &session.accessToken);
}

AccountResult<AuthSession> SupabaseAuth::session(std::string_view body, const std::string& fallbackEmail) const {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) {
        return AccountError::server;
    }
    const auto* access = member(json, "access_token");
    const auto* refresh = member(json, "refresh_token");
    const auto* user = member(json, "user");
    const auto* expiresIn = member(json, "expires_in");
    const auto* expiresAt = member(json, "expires_at");
    const auto optionalNumber = [](const nlohmann::json* v) { return v == nullptr || v->is_null() || v->is_number(); };
    if (access == nullptr || !access->is_string() || refresh == nullptr || !refresh->is_string() || user == nullptr ||
        !user->is_object() || !optionalNumber(expiresIn) || !optionalNumber(expiresAt)) {
        return AccountError::server;
    }
    const auto* id = member(*user, "id");
    const auto* email = member(*user, "email");
    if (id == nullptr || !id->is_string() || (email != nullptr && !email->is_null() && !email->is_string())) {
        return AccountError::server;
    }
    AuthSession s;
    s.accessToken = access->get<std::string>();
    s.refreshToken = refresh->get<std::string>();
    if (s.accessToken.empty() || s.refreshToken.empty()) {
        return AccountError::server;
    }
    if (expiresAt != nullptr && expiresAt->is_number()) {
        s.expiresAt = expiresAt->get<double>();
    } else {
        const double lifetime =
            expiresIn != nullptr && expiresIn->is_number() ? expiresIn->get<double>() : kDefaultLifetimeSec;
        s.expiresAt = now_() + lifetime;
    }
    s.userID = id->get<std::string>();
    s.email = email != nullptr && email->is_string() ? email->get<std::string>() : fallbackEmail;
    // A session that could not be kept and read back is no answer either.
    if (s.email.size() > AuthSession::maxEmailBytes ||
        AccountRecord{s, serviceURL().value_or(std::string())}.encode().size() > AccountRecord::maxTextBytes) {
        return AccountError::server;
    }
    return s;
}

}  // namespace jovra::account
