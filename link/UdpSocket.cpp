/*
 * Wraps a loopback datagram socket: opening creates and binds it, and the resulting object owns
 * the descriptor until destruction. Sending and receiving are single system calls that do not
 * wait, with ports converted between host and network byte order here.
 */
#include "link/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace jovra {

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

std::unique_ptr<UdpSocket> UdpSocket::openLoopback(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    sockaddr_in address = loopback(port);
    socklen_t length = sizeof address;
    // getsockname overwrites address with the bound one, which is how a request for port 0 learns
    // its real port. No object owns the descriptor yet, so failure must close it here.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<UdpSocket>(new UdpSocket(fd, ntohs(address.sin_port)));
}

UdpSocket::~UdpSocket() { ::close(fd_); }

bool UdpSocket::sendTo(std::span<const std::uint8_t> bytes, std::uint16_t port) const {
    const sockaddr_in address = loopback(port);
    return ::sendto(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                    sizeof address) >= 0;
}

std::optional<UdpSocket::Received> UdpSocket::receive(std::span<std::uint8_t> buffer) const {
    sockaddr_in source{};
    socklen_t length = sizeof source;
    ssize_t n;
    // A signal may interrupt the call before a datagram is taken, so only EINTR retries; an empty
    // queue ends the loop.
    do {
        n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&source), &length);
    } while (n < 0 && errno == EINTR);
    // Zero is not a failure: an empty datagram is returned with size 0.
    if (n < 0) return std::nullopt;
    Received received;
    received.size = static_cast<std::size_t>(n);
    if (source.sin_family == AF_INET) {
        received.sourceAddress = ntohl(source.sin_addr.s_addr);
        received.sourcePort = ntohs(source.sin_port);
    }
    return received;
}

}  // namespace jovra
