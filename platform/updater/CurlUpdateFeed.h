#pragma once

#include "app/Updates.h"
#include "sys/dispatch/SerialQueue.h"

#include <atomic>
#include <memory>
#include <string>

namespace jovra {

// Reads the update feed (a small JSON document) over HTTPS with libcurl on a
// queue of its own. Plain http is accepted only for a loopback address.
class CurlUpdateFeed final : public UpdateFeed {
public:
    // None when the address is not https (or http to a loopback host), carries user
    // info, a query or a fragment.
    static std::shared_ptr<CurlUpdateFeed> make(const std::string& url);
    ~CurlUpdateFeed() override;

    void fetchLatest(std::function<void(std::optional<Latest>, Error)> done) override;

    static bool acceptableUrl(const std::string& url);

private:
    explicit CurlUpdateFeed(std::string url);
    std::string url_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    SerialQueue queue_{"jovra.updater"};
};

}  // namespace jovra
