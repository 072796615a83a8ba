#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "account/AccountResult.h"
#include "account/AccountTransport.h"

namespace jovra::account {

// Where the account service lives and how every request to it is formed: the
// base URL and publishable key (settings, never built in), the common headers
// and the transport. Immutable; shared by the sign-in client and the account API.
class AccountEndpoint {
public:
    // An unusable base URL or key leaves the endpoint unconfigured: every request
    // then fails as not configured and nothing is sent.
    AccountEndpoint(std::shared_ptr<AccountTransport> transport, std::string_view baseURL,
                    std::string_view publishableKey);

    bool isConfigured() const { return baseURL_.has_value(); }
    // The base URL in its checked form; none when unconfigured.
    const std::optional<std::string>& baseURL() const { return baseURL_; }

    // POSTs a JSON body to path (and query, if any), with "Bearer <token>" when
    // a token is given. A status from 200 to 299 and every other status come
    // back as the reply; a transport failure comes back unchanged.
    AccountResult<HttpReply> post(std::string_view path, std::string_view query, std::string body,
                                  const std::string* bearerToken = nullptr) const;

private:
    std::shared_ptr<AccountTransport> transport_;
    std::optional<std::string> baseURL_;
    std::string key_;
};

// The service's error code in a reply body: the first string value under
// "error_code", "code" or "error" of a top-level JSON object, else none.
std::optional<std::string> errorCode(std::string_view body);

inline bool isSuccess(int status) { return status >= 200 && status <= 299; }

}  // namespace jovra::account
