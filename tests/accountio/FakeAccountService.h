#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jovra::testing {

// A stand-in for the account service: an HTTP/1.1 server on 127.0.0.1 at a port
// the system picks, one connection at a time. It records every request and
// answers with scripted raw bytes, so it can also answer badly.
class FakeAccountService {
public:
    struct Request {
        std::string method;
        std::string target;                          // path and query
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };

    struct Answer {
        std::string raw;      // sent as is; empty closes without a word
        double delaySec = 0;  // wait before answering
    };

    static Answer http(int status, const std::string& body, const std::string& extraHeaders = "");

    FakeAccountService();
    ~FakeAccountService();
    FakeAccountService(const FakeAccountService&) = delete;
    FakeAccountService& operator=(const FakeAccountService&) = delete;

    std::string baseURL() const;
    // Answers in order; with none left each request gets 200 "{}".
    void enqueue(Answer answer);
    std::vector<Request> received() const;

private:
    void serve();
    void handle(int connection);
    bool waitReadable(int fd, int timeoutMs) const;

    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    std::vector<Request> received_;
    std::thread thread_;
};

}  // namespace jovra::testing
