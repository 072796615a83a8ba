// Stands between the application and the plug-in on loopback and passes every
// datagram on, so a test or a measurement sees the whole conversation: the
// application sends to port(), the plug-in answers the relay, and the relay
// answers the application from port(), the port it spoke to. The application
// may restart on another port; its newest one gets the plug-in's reports.
#pragma once

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "link/UdpSocket.h"
#include "sys/dispatch/Uptime.h"

namespace jovra {

class LoopbackRelay {
public:
    // Called on the relay's thread for each datagram with its arrival time (uptime).
    using Observer = std::function<void(bool fromApplication, std::span<const std::uint8_t> bytes, double at)>;

    LoopbackRelay(std::uint16_t pluginPort, Observer observer)
        : socket_(UdpSocket::openLoopback()), pluginPort_(pluginPort), observer_(std::move(observer)) {
        if (socket_) thread_ = std::thread([this] { run(); });
    }

    ~LoopbackRelay() {
        running_.store(false);
        if (thread_.joinable()) thread_.join();
    }

    LoopbackRelay(const LoopbackRelay&) = delete;
    LoopbackRelay& operator=(const LoopbackRelay&) = delete;

    bool isOpen() const { return socket_ != nullptr; }
    std::uint16_t port() const { return socket_ ? socket_->localPort() : 0; }
    // Sends as the plug-in would, from port(), to the application's newest port.
    bool sendToApplication(std::span<const std::uint8_t> bytes) {
        const std::uint16_t to = applicationPort_.load();
        return to != 0 && socket_->sendTo(bytes, to);
    }

    // Sends as the plug-in would, from port(), to another application's `to`.
    bool sendTo(std::span<const std::uint8_t> bytes, std::uint16_t to) { return socket_->sendTo(bytes, to); }

    // The port the application last spoke from; 0 before it did.
    std::uint16_t applicationPort() const { return applicationPort_.load(); }

private:
    void run() {
        std::vector<std::uint8_t> buffer(2048);
        while (running_.load()) {
            pollfd fd{socket_->descriptor(), POLLIN, 0};
            if (::poll(&fd, 1, 20) <= 0) continue;
            while (const auto got = socket_->receive(buffer)) {
                const std::span<const std::uint8_t> bytes(buffer.data(), got->size);
                const bool fromApplication = got->sourcePort != pluginPort_;
                if (observer_) observer_(fromApplication, bytes, uptime());
                if (fromApplication) {
                    applicationPort_.store(got->sourcePort);
                    socket_->sendTo(bytes, pluginPort_);
                } else if (const std::uint16_t to = applicationPort_.load(); to != 0) {
                    socket_->sendTo(bytes, to);
                }
            }
        }
    }

    std::unique_ptr<UdpSocket> socket_;
    const std::uint16_t pluginPort_;
    const Observer observer_;
    std::atomic<bool> running_{true};
    std::atomic<std::uint16_t> applicationPort_{0};
    std::thread thread_;
};

}  // namespace jovra
