#pragma once

#include "link/DesktopPoseSender.h"
#include "link/UdpSocket.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <poll.h>
#include <vector>

// A stand-in for the plug-in: a socket on a free loopback port that the sender
// sends to, and that answers from that port as the plug-in does.
struct FakePlugin {
    std::unique_ptr<jovra::UdpSocket> socket = jovra::UdpSocket::openLoopback();
    std::uint16_t port() const { return socket->localPort(); }

    // The next datagram, waiting up to `timeoutMs`; empty when none came.
    std::vector<std::uint8_t> next(int timeoutMs = static_cast<int>(jovra::test::kPatience.count())) const {
        pollfd fd{socket->descriptor(), POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) <= 0) return {};
        std::vector<std::uint8_t> buffer(2048);
        const auto got = socket->receive(buffer);
        buffer.resize(got ? got->size : 0);
        return buffer;
    }
};

// Waits for effects of the receive thread.
using jovra::test::eventually;

// A sender on an open socket with a clock the test sets.
class SenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.socket);
        sender = jovra::DesktopPoseSender::make(
            plugin.port(), [this] { return now.load(); },
            [this](std::vector<std::uint8_t> bytes) {
                std::lock_guard lock(receivedMutex);
                received.push_back(std::move(bytes));
            });
        ASSERT_TRUE(sender->open());
    }

    static jovra::HeadPose pose(float yaw, float pitch = 0, float roll = 0, float x = 0, float y = 0, float z = 0) {
        jovra::HeadPose p;
        p.x = x, p.y = y, p.z = z, p.yaw = yaw, p.pitch = pitch, p.roll = roll;
        return p;
    }

    // Ticks at `at` on the test clock.
    std::optional<jovra::PosePacket::Fields> tickAt(double at) {
        now = at;
        return sender->tick();
    }

    std::size_t receivedCount() {
        std::lock_guard lock(receivedMutex);
        return received.size();
    }

    std::atomic<double> now{100.0};
    FakePlugin plugin;
    std::shared_ptr<jovra::DesktopPoseSender> sender;
    std::mutex receivedMutex;
    std::vector<std::vector<std::uint8_t>> received;
};
