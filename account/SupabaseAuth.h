#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "account/AccountEndpoint.h"
#include "account/AccountResult.h"
#include "account/AuthSession.h"

namespace jovra::account {

// Client of the account service's sign-in API: ask for an e-mailed code, verify
// it into a session, refresh a session, end a session. Each call blocks until
// its request has ended; the account model runs them on its worker thread.
class SupabaseAuth {
public:
    // now: seconds since 1970, read only to place an expiry the reply left out.
    SupabaseAuth(AccountEndpoint endpoint, std::function<double()> now);

    // The service its sessions come from; none when unconfigured.
    const std::optional<std::string>& serviceURL() const { return endpoint_.baseURL(); }

    AccountResult<Done> sendCode(const std::string& email) const;
    AccountResult<AuthSession> verify(const std::string& email, const std::string& code) const;
    AccountResult<AuthSession> refresh(const AuthSession& session) const;
    // Ends the session at the service; what it answers, if anything, is ignored.
    void logout(const AuthSession& session) const;

    // The session in a successful verification or refresh reply; server for one with
    // an address or tokens too long to be real.
    AccountResult<AuthSession> session(std::string_view body, const std::string& fallbackEmail) const;

    // The error of a refused code request or verification.
    static AccountError codeCallError(int status, std::string_view body, AccountError fallback);

private:
    AccountResult<HttpReply> post(std::string_view path, std::string_view query, const std::string& body,
                                  const std::string* bearer = nullptr) const;

    AccountEndpoint endpoint_;
    std::function<double()> now_;
};

}  // namespace jovra::account
