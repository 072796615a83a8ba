#include "platform/http/AccountServices.h"

#include <chrono>

#include "sys/dispatch/MainQueue.h"
#include "sys/dispatch/SerialQueue.h"
#include "platform/http/CurlTransport.h"
#include "platform/secrets/SecretServiceAccountStore.h"

namespace jovra {
namespace {

double secondsSince1970() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

AccountServices::AccountServices(const account::AccountSettings& settings, std::shared_ptr<MainQueue> main)
    : transport_(std::make_shared<CurlTransport>()), worker_(std::make_shared<SerialQueue>(queueLabel)) {
    const account::AccountEndpoint endpoint(transport_, settings.baseURL, settings.publishableKey);
    // The worker is held weakly, so jobs posted after shutdown are dropped.
    auto background = [weak = std::weak_ptr<SerialQueue>(worker_)](std::function<void()> job) {
        if (auto queue = weak.lock()) {
            queue->async(std::move(job));
        }
    };
    model_ = account::AccountModel::make({
        account::SupabaseAuth(endpoint, secondsSince1970),
        account::AccountAPI(endpoint),
        std::make_shared<SecretServiceAccountStore>(SecretServiceAccountStore::accountServiceName),
        secondsSince1970,
        std::move(background),
        std::move(main),
    });
}

AccountServices::~AccountServices() { shutdown(); }

void AccountServices::shutdown() {
    transport_->shutdown();
    worker_.reset();  // joins the worker once its posted jobs (now failing fast) have run
}

}  // namespace jovra
