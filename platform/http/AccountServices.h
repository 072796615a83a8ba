#pragma once

#include <memory>

#include "account/AccountModel.h"
#include "account/AccountSettings.h"

namespace jovra {

class CurlTransport;
class MainQueue;
class SerialQueue;

// The account model with its real parts: the libcurl transport, the Secret
// Service store and a worker queue for its requests. The application makes one
// at start-up and calls shutdown() before it exits.
class AccountServices {
public:
    static constexpr const char* queueLabel = "com.velmorth.jovra.desktop.account";

    // Reads the stored record (on the calling, main thread).
    AccountServices(const account::AccountSettings& settings, std::shared_ptr<MainQueue> main);
    ~AccountServices();
    AccountServices(const AccountServices&) = delete;
    AccountServices& operator=(const AccountServices&) = delete;

    const std::shared_ptr<account::AccountModel>& model() const { return model_; }

    // Aborts requests in flight (they end as failures), stops the worker and
    // drops later requests, so quitting never waits on the network.
    void shutdown();

private:
    std::shared_ptr<CurlTransport> transport_;
    std::shared_ptr<SerialQueue> worker_;
    std::shared_ptr<account::AccountModel> model_;
};

}  // namespace jovra
