#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "account/AccountEndpoint.h"
#include "account/AccountResult.h"
#include "account/Feedback.h"

namespace jovra::account {

// Client of the service's account function; today it carries feedback.
class AccountAPI {
public:
    explicit AccountAPI(AccountEndpoint endpoint);

    // The body of the feedback action; diagnostics go only when given, wanted
    // by the draft and not empty.
    static nlohmann::json feedbackBody(const Feedback& feedback, const FeedbackDiagnostics* diagnostics);

    // POSTs the body with the access token; gives the reply body of a 2xx answer.
    AccountResult<std::string> call(const nlohmann::json& body, const std::string& accessToken) const;

    // Sends the draft (not checked here) and gives the service's "reply_wanted".
    AccountResult<bool> sendFeedback(const Feedback& feedback, const FeedbackDiagnostics* diagnostics,
                                     const std::string& accessToken) const;

private:
    AccountEndpoint endpoint_;
};

}  // namespace jovra::account
