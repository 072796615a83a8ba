#include "Flood.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>

namespace simhost {

Flood::Flood(int port, int senders, Kind kind, std::uint64_t maxPerSender, double seconds) {
    running_ = senders;
    for (int i = 0; i < senders; ++i) {
        threads_.emplace_back(
            [=, this] { send(port, kind, maxPerSender, seconds, static_cast<unsigned>(i) * 7919u + 1u); });
    }
}

Flood::~Flood() { stop(); }

void Flood::stop() {
    stop_ = true;
    for (std::thread& t : threads_) {
        if (t.joinable()) t.join();
    }
}

void Flood::send(int port, Kind kind, std::uint64_t maxPerSender, double seconds, unsigned seed) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    std::uint8_t datagram[48] = {};
    if (kind == Kind::junk) {
        std::memcpy(datagram, "JUNK", 4);
    } else {
        const std::uint8_t head[8] = {'K', 'V', 'X', 'T', 4, 0, 1, 0};  // version 4, tracked
        std::memcpy(datagram, head, sizeof head);
    }
    std::minstd_rand random(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t n = 0;
    while (fd >= 0 && n < maxPerSender && !stop_.load(std::memory_order_relaxed)) {
        if ((n & 255) == 0 && std::chrono::steady_clock::now() >= end) break;
        const std::uint32_t seq = static_cast<std::uint32_t>(random());
        std::memcpy(datagram + 8, &seq, sizeof seq);  // little-endian, as on the wire
        (void)sendto(fd, datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ++n;
        if ((n & 1023) == 0) sent_ += 1024;
    }
    sent_ += n & 1023;
    if (fd >= 0) close(fd);
    --running_;
}

}  // namespace simhost
