#pragma once

#include <optional>

#include "account/AccountRecord.h"

namespace jovra::account {

// Where the account record survives between launches. Never reports a
// failure: a record that cannot be read is no record, a failed write is dropped.
// Its calls may block (on a keyring's unlock prompt, say): the account model
// makes them one at a time on a worker of their own, never on the main thread.
class AccountStore {
public:
    virtual ~AccountStore() = default;
    virtual std::optional<AccountRecord> load() = 0;
    virtual void save(const AccountRecord& record) = 0;
    virtual void clear() = 0;
    // True once records are kept in memory for this run only (no keyring answered).
    virtual bool isMemoryOnly() const { return false; }
};

}  // namespace jovra::account
