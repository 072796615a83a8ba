#include "account/AccountAPI.h"

#include "account/AccountText.h"

namespace jovra::account {

AccountAPI::AccountAPI(AccountEndpoint endpoint) : endpoint_(std::move(endpoint)) {}

nlohmann::json AccountAPI::feedbackBody(const Feedback& feedback, const FeedbackDiagnostics* diagnostics) {
    nlohmann::json body{
        {"action", "feedback"},
        {"kind", Feedback::rawValue(feedback.kind)},
        {"message", text::trimmed(feedback.message)},
        {"reply_wanted", feedback.replyWanted},
        // The service expects the id in lower case.
        {"client_id", text::lowercased(feedback.clientID.text())},
    };
    if (diagnostics != nullptr && feedback.includeDiagnostics && !diagnostics->empty()) {
        body["diagnostics"] = *diagnostics;
    }
    return body;
}

AccountResult<std::string> AccountAPI::call(const nlohmann::json& body, const std::string& accessToken) const {
    std::string text;
    try {
        text = body.dump();
    } catch (const nlohmann::json::exception&) {
        return CodingError{};  // not valid UTF-8: nothing is sent
    }
    auto reply = endpoint_.post("functions/v1/account", {}, std::move(text), &accessToken);
    if (!reply) {
        return reply.failure();
    }
    auto& [status, replyBody] = reply.value();
    if (isSuccess(status)) {
        return std::move(replyBody);
    }
    switch (status) {
    case 400: return errorCode(replyBody) == "invalid_feedback" ? AccountError::feedbackInvalid : AccountError::server;
    case 401: return AccountError::sessionEnded;
    case 429: return errorCode(replyBody) == "too_many_feedback" ? AccountError::feedbackLimit : AccountError::server;
    default: return AccountError::server;
    }
}

AccountResult<bool> AccountAPI::sendFeedback(const Feedback& feedback, const FeedbackDiagnostics* diagnostics,
                                             const std::string& accessToken) const {
    auto reply = call(feedbackBody(feedback, diagnostics), accessToken);
    if (!reply) {
        return reply.failure();
    }
    const auto json = nlohmann::json::parse(reply.value(), nullptr, false);
    if (!json.is_object()) {
        return CodingError{};
    }
    const auto it = json.find("reply_wanted");
    if (it == json.end() || !it->is_boolean()) {
        return CodingError{};
    }
    return it->get<bool>();
}

}  // namespace jovra::account
