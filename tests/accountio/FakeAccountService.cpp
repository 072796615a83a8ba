#include "FakeAccountService.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace jovra::testing {

FakeAccountService::Answer FakeAccountService::http(int status, const std::string& body,
                                                    const std::string& extraHeaders) {
    return {"HTTP/1.1 " + std::to_string(status) + " Scripted\r\nContent-Type: application/json\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body};
}

FakeAccountService::FakeAccountService() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        throw std::runtime_error("fake account service: cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakeAccountService::~FakeAccountService() {
    // Wakes the serving thread; a failed write leaves nothing else to do. (A cast to
    // void does not silence the result check the fortified write carries.)
    [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], "x", 1);
    thread_.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::string FakeAccountService::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeAccountService::enqueue(Answer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

std::vector<FakeAccountService::Request> FakeAccountService::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// Readable within the time, and not asked to stop.
bool FakeAccountService::waitReadable(int fd, int timeoutMs) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    return ready > 0 && (fds[1].revents & POLLIN) == 0 && (fds[0].revents & (POLLIN | POLLHUP)) != 0;
}

void FakeAccountService::serve() {
    for (;;) {
        if (!waitReadable(listener_, -1)) {
            return;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            handle(connection);
            ::close(connection);
        }
    }
}

void FakeAccountService::handle(int connection) {
    std::string data;
    std::size_t headerEnd = std::string::npos;
    std::size_t contentLength = 0;
    char buffer[4096];
    while (headerEnd == std::string::npos || data.size() < headerEnd + 4 + contentLength) {
        if (!waitReadable(connection, 5000)) {
            return;
        }
        const auto n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return;
        }
        data.append(buffer, static_cast<std::size_t>(n));
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string lower = data.substr(0, headerEnd);
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (const auto at = lower.find("\r\ncontent-length:"); at != std::string::npos) {
                contentLength = std::stoul(lower.substr(at + 17));
            }
        }
    }
    Request request;
    const auto lineEnd = data.find("\r\n");
    const auto line = data.substr(0, lineEnd);
    const auto space = line.find(' ');
    request.method = line.substr(0, space);
    request.target = line.substr(space + 1, line.rfind(' ') - space - 1);
    std::size_t pos = lineEnd + 2;
    while (pos < headerEnd) {
        const auto end = data.find("\r\n", pos);
        const auto header = data.substr(pos, end - pos);
        const auto colon = header.find(':');
        std::string name = header.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        request.headers[name] = header.substr(header.find_first_not_of(' ', colon + 1));
        pos = end + 2;
    }
    request.body = data.substr(headerEnd + 4, contentLength);

    Answer answer = http(200, "{}");
    {
        std::lock_guard lock(mutex_);
        received_.push_back(std::move(request));
        if (!answers_.empty()) {
            answer = std::move(answers_.front());
            answers_.pop_front();
        }
    }
    if (answer.delaySec > 0) {
        pollfd stop{stopPipe_[0], POLLIN, 0};
        if (::poll(&stop, 1, static_cast<int>(answer.delaySec * 1000)) != 0) {
            return;
        }
    }
    std::size_t sent = 0;
    while (sent < answer.raw.size()) {
        const auto n = ::send(connection, answer.raw.data() + sent, answer.raw.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace jovra::testing
