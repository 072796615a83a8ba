#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "account/AccountTransport.h"

namespace jovra {

// The account service's transport on libcurl: one easy handle per request, TLS
// verification always on, no redirects, cookies, caches or verbose output,
// replies capped in size. Plain http is allowed only to a loopback host.
class CurlTransport final : public account::AccountTransport {
public:
    static constexpr std::size_t defaultMaxReplyBytes = 1 << 20;

    explicit CurlTransport(std::size_t maxReplyBytes = defaultMaxReplyBytes);

    std::variant<account::HttpReply, account::TransportError> perform(const account::HttpRequest& request) override;

    // Aborts requests in flight and refuses new ones, so a worker thread waiting
    // on the network can be joined at once when the application quits.
    void shutdown();

private:
    std::size_t maxReplyBytes_;
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace jovra
