#pragma once

#include <optional>

#include "account/AccountRecord.h"

namespace jovra::account {

// Where the account record survives between launches. Never reports a
// failure: a record that cannot be read is no record, a failed write is dropped.
class AccountStore {
public:
    virtual ~AccountStore() = default;
    virtual std::optional<AccountRecord> load() = 0;
    virtual void save(const AccountRecord& record) = 0;
    virtual void clear() = 0;
};

}  // namespace jovra::account
