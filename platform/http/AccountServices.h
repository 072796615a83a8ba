#pragma once

#include <atomic>
#include <memory>

#include "account/AccountModel.h"
#include "account/AccountSettings.h"

namespace jovra {

class CurlTransport;
class MainQueue;
class SerialQueue;

// The account model with its real parts: the libcurl transport, the Secret
// Service store, a worker queue for its requests and one for the store's calls.
// The application makes one at start-up and calls shutdown() before it exits.
class AccountServices {
public:
    static constexpr const char* queueLabel = "com.velmorth.jovra.desktop.account";
    static constexpr const char* keyringQueueLabel = "com.velmorth.jovra.desktop.account.keyring";
    // How long quitting waits for the keyring to finish the calls already asked of it.
    static constexpr double keyringGraceSec = 0.5;

    // Starts reading the stored record on the keyring worker. A store given here
    // takes the Secret Service's place (tests).
    AccountServices(const account::AccountSettings& settings, std::shared_ptr<MainQueue> main,
                    std::shared_ptr<account::AccountStore> store = nullptr);
    ~AccountServices();
    AccountServices(const AccountServices&) = delete;
    AccountServices& operator=(const AccountServices&) = delete;

    const std::shared_ptr<account::AccountModel>& model() const { return model_; }

    // Aborts requests in flight (they end as failures), stops the worker and
    // drops later requests, so quitting never waits on the network. Gives the
    // keyring keyringGraceSec to finish what it was asked, then leaves a call that
    // still hangs to end on its own thread: what the keyring stored stays stored.
    void shutdown();

private:
    void letKeyringGo();

    std::shared_ptr<CurlTransport> transport_;
    std::shared_ptr<SerialQueue> worker_;
    std::shared_ptr<SerialQueue> keyring_;
    // Cleared at shutdown: store calls asked for later are dropped.
    std::shared_ptr<std::atomic<bool>> keyringOpen_;
    std::shared_ptr<account::AccountModel> model_;
};

}  // namespace jovra
