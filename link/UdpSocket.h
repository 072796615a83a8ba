#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace jovra {

// A non-blocking IPv4 UDP socket bound to 127.0.0.1. The descriptor is closed
// when the object goes, so whoever holds a shared_ptr to it may still send: a
// closed descriptor number can never be reused under a sender's feet.
class UdpSocket {
public:
    // Bound to 127.0.0.1 on `port` (0: any free port); none when the socket cannot
    // be made or bound.
    static std::unique_ptr<UdpSocket> openLoopback(std::uint16_t port = 0);
    ~UdpSocket();

    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    int descriptor() const { return fd_; }
    std::uint16_t localPort() const { return localPort_; }

    // One datagram to 127.0.0.1:port; false when the system refused it.
    bool sendTo(std::span<const std::uint8_t> bytes, std::uint16_t port) const;

    struct Received {
        std::size_t size = 0;
        std::uint32_t sourceAddress = 0;  // host byte order; 0x7F000001 is 127.0.0.1
        std::uint16_t sourcePort = 0;
    };
    // One waiting datagram into `buffer` (cut to its size); none when nothing is
    // waiting or the receive failed.
    std::optional<Received> receive(std::span<std::uint8_t> buffer) const;

private:
    explicit UdpSocket(int fd, std::uint16_t port) : fd_(fd), localPort_(port) {}

    int fd_;
    std::uint16_t localPort_;
};

}  // namespace jovra
