#pragma once

#include <string_view>
#include <variant>

namespace jovra::account {

// What the user is told when an account operation fails; one sentence per case.
enum class AccountError {
    invalidEmail,
    invalidCode,
    wrongOrExpiredCode,
    tooManyRequests,
    offline,
    sessionEnded,
    feedbackInvalid,
    feedbackLimit,
    notConfigured,  // no usable account service address or key in the settings
    server,
};

// The transport could not carry out a request (no reply, or no HTTP reply).
enum class TransportError {
    cannotConnect,
    timedOut,
    connectionLost,
    badServerResponse,  // the peer answered, but not with HTTP
    secureConnectionFailed,
    insecureURL,    // refused before sending: not https and not loopback
    replyTooLarge,  // the reply passed our size cap
    other,
};

// A reply or request body that could not be coded as JSON.
struct CodingError {
    bool operator==(const CodingError&) const = default;
};

// Any failure of an account operation, kept as it happened until it is shown.
using AccountFailure = std::variant<AccountError, TransportError, CodingError>;

std::string_view message(AccountError error);

// The one mapping from a failure to what the user sees: account errors stay,
// failures to reach the service read as offline, everything else as server.
AccountError accountErrorFrom(const AccountFailure& failure);

// True when the failure is exactly the given account error (not a mapped one).
inline bool isError(const AccountFailure& failure, AccountError error) {
    const auto* e = std::get_if<AccountError>(&failure);
    return e != nullptr && *e == error;
}

}  // namespace jovra::account
