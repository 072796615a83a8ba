#include "platform/http/AccountServices.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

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

AccountServices::AccountServices(const account::AccountSettings& settings, std::shared_ptr<MainQueue> main,
                                 std::shared_ptr<account::AccountStore> store)
    : transport_(std::make_shared<CurlTransport>()),
      worker_(std::make_shared<SerialQueue>(queueLabel)),
      keyring_(std::make_shared<SerialQueue>(keyringQueueLabel)),
      keyringOpen_(std::make_shared<std::atomic<bool>>(true)) {
    const account::AccountEndpoint endpoint(transport_, settings.baseURL, settings.publishableKey);
    // The worker is held weakly, so jobs posted after shutdown are dropped.
    auto background = [weak = std::weak_ptr<SerialQueue>(worker_)](std::function<void()> job) {
        if (auto queue = weak.lock()) {
            queue->async(std::move(job));
        }
    };
    auto keyring = [weak = std::weak_ptr<SerialQueue>(keyring_), open = keyringOpen_](std::function<void()> job) {
        auto queue = weak.lock();
        if (queue && open->load()) {
            queue->async(std::move(job));
        }
    };
    if (!store) {
        store = std::make_shared<SecretServiceAccountStore>(SecretServiceAccountStore::accountServiceName);
    }
    model_ = account::AccountModel::make({
        account::SupabaseAuth(endpoint, secondsSince1970),
        account::AccountAPI(endpoint),
        std::move(store),
        secondsSince1970,
        std::move(background),
        std::move(main),
        std::move(keyring),
    });
}

AccountServices::~AccountServices() { shutdown(); }

void AccountServices::shutdown() {
    transport_->shutdown();
    worker_.reset();  // joins the worker once its posted jobs (now failing fast) have run
    if (keyring_) letKeyringGo();
}

void AccountServices::letKeyringGo() {
    keyringOpen_->store(false);
    auto queue = std::move(keyring_);
    // The last job on the queue. Should the calls before it outlast the grace, it
    // is handed the queue and drops it on the queue's own thread, which then ends
    // by itself once the call returns, if ever: quitting does not wait for it.
    struct Handover {
        std::mutex mutex;
        std::condition_variable ran;
        bool done = false;
        std::shared_ptr<SerialQueue> queue;
    };
    auto handover = std::make_shared<Handover>();
    queue->async([handover] {
        std::lock_guard lock(handover->mutex);
        handover->done = true;
        handover->ran.notify_one();
        auto last = std::move(handover->queue);
    });
    std::unique_lock lock(handover->mutex);
    if (!handover->ran.wait_for(lock, std::chrono::duration<double>(keyringGraceSec), [&] { return handover->done; })) {
        handover->queue = std::move(queue);
    }
}

}  // namespace jovra
