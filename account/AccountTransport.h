#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "account/AccountError.h"

namespace jovra::account {

struct HttpRequest {
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double timeoutSec = 20;
};

struct HttpReply {
    int status = 0;
    std::string body;
};

// Carries out one HTTP request and blocks until it ends; called on a worker
// thread, possibly from several threads at once. Implemented on libcurl.
class AccountTransport {
public:
    virtual ~AccountTransport() = default;
    virtual std::variant<HttpReply, TransportError> perform(const HttpRequest& request) = 0;
};

}  // namespace jovra::account
