#include "account/AccountError.h"

namespace jovra::account {

std::string_view message(AccountError error) {
    switch (error) {
    case AccountError::invalidEmail: return "That doesn't look like an email address. Check it and try again.";
    case AccountError::invalidCode: return "Enter the code from the email: 6 or more digits.";
    case AccountError::wrongOrExpiredCode:
        return "That code is wrong or has expired. Check the latest email, or send a new code.";
    case AccountError::tooManyRequests: return "Too many tries. Wait a minute, then try again.";
    case AccountError::offline: return "JOVRA can't reach the internet. Check your connection and try again.";
    case AccountError::sessionEnded: return "You've been signed out. Sign in again to continue.";
    case AccountError::feedbackInvalid: return "Write a message of up to 4,000 characters, then send it again.";
    case AccountError::feedbackLimit: return "You've sent several messages in the last hour. Try again later.";
    case AccountError::notConfigured:
        return "Sign-in isn't set up on this computer. Set accountServiceBaseURL and accountServicePublishableKey "
               "in settings.json, as the README describes.";
    case AccountError::server: break;
    }
    return "Something went wrong at JOVRA's end. Try again in a few minutes.";
}

AccountError accountErrorFrom(const AccountFailure& failure) {
    if (const auto* error = std::get_if<AccountError>(&failure)) {
        return *error;
    }
    if (const auto* transport = std::get_if<TransportError>(&failure)) {
        // An oversized reply came from a reachable service that misbehaved.
        return *transport == TransportError::replyTooLarge ? AccountError::server : AccountError::offline;
    }
    return AccountError::server;
}

}  // namespace jovra::account
