#pragma once

#include <optional>
#include <string>

#include "account/AccountStore.h"

namespace jovra {

// The account record as one item of the Secret Service (libsecret), found by
// its service and account attributes. When no Secret Service answers, the
// record lives in memory for this run only: it is never written to a file.
class SecretServiceAccountStore final : public account::AccountStore {
public:
    static constexpr const char* accountServiceName = "com.velmorth.jovra.desktop.account";
    static constexpr const char* itemLabel = "JOVRA Desktop account";

    explicit SecretServiceAccountStore(std::string service);

    std::optional<account::AccountRecord> load() override;
    void save(const account::AccountRecord& record) override;
    void clear() override;

    // True once the Secret Service failed and the record is kept in memory.
    bool isMemoryOnly() const override { return memoryOnly_; }

private:
    void fallBackToMemory(const char* operation, const char* reason);

    std::string service_;
    bool memoryOnly_ = false;
    std::optional<account::AccountRecord> memory_;
};

}  // namespace jovra
