#pragma once

#include <utility>
#include <variant>

#include "account/AccountError.h"

namespace jovra::account {

// The value of an account operation, or the failure that ended it.
template <class T>
class AccountResult {
public:
    AccountResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    AccountResult(AccountFailure failure) : state_(std::in_place_index<1>, std::move(failure)) {}
    AccountResult(AccountError error) : AccountResult(AccountFailure(error)) {}
    AccountResult(TransportError error) : AccountResult(AccountFailure(error)) {}
    AccountResult(CodingError error) : AccountResult(AccountFailure(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<0>(state_); }
    T& value() { return std::get<0>(state_); }
    const AccountFailure& failure() const { return std::get<1>(state_); }

    // The user-facing case of a failure; only meaningful when !ok().
    AccountError error() const { return accountErrorFrom(failure()); }

private:
    std::variant<T, AccountFailure> state_;
};

using Done = std::monostate;

}  // namespace jovra::account
