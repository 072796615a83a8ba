// The network side of DesktopPoseSender: socket, receive thread, link state.
#include "link/DesktopPoseSender.h"

#include "link/UdpSocket.h"
#include "sys/dispatch/ThreadPriority.h"

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace jovra {

namespace {

constexpr double linkFreshSec = 1.5;
constexpr std::uint16_t connectedProtocol = 4;
constexpr std::uint32_t loopbackAddress = 0x7F000001;
constexpr std::size_t receiveBufferSize = 2048;

}  // namespace

// The receive thread's own share of the socket: it keeps the descriptor open until
// the thread has stopped, and an eventfd wakes its poll() at once on close.
struct DesktopPoseSender::Receiver {
    std::shared_ptr<UdpSocket> socket;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::thread thread;

    ~Receiver() {
        if (wakeFd >= 0) ::close(wakeFd);
    }

    void stop() {
        stopping.store(true);
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
        if (!thread.joinable()) return;
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();  // the sender was released by its own receive thread
        else
            thread.join();
    }
};

bool DesktopPoseSender::open() {
    std::lock_guard guard(lock_);
    if (socket_) return true;
    std::shared_ptr<UdpSocket> socket = UdpSocket::openLoopback();
    if (!socket) return false;
    auto receiver = std::make_shared<Receiver>();
    receiver->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (receiver->wakeFd < 0) return false;
    receiver->socket = socket;
    receiver->thread = std::thread(&DesktopPoseSender::receiveLoop, weak_from_this(), receiver);
    socket_ = std::move(socket);
    receiver_ = std::move(receiver);
    return true;
}

void DesktopPoseSender::close() {
    std::shared_ptr<Receiver> receiver;
    {
        std::lock_guard guard(lock_);
        receiver = std::move(receiver_);
        socket_.reset();  // a tick or send in flight still holds its own reference
    }
    if (receiver) receiver->stop();
}

void DesktopPoseSender::send(std::span<const std::uint8_t> bytes) {
    if (!ownsLink()) return;
    std::shared_ptr<UdpSocket> socket;
    {
        std::lock_guard guard(lock_);
        socket = socket_;
    }
    if (socket) socket->sendTo(bytes, port_);
}

bool DesktopPoseSender::isOpen() const {
    std::lock_guard guard(lock_);
    return socket_ != nullptr;
}

std::optional<std::uint16_t> DesktopPoseSender::localPort() const {
    std::lock_guard guard(lock_);
    if (!socket_) return std::nullopt;
    return socket_->localPort();
}

void DesktopPoseSender::receiveLoop(std::weak_ptr<DesktopPoseSender> weak, std::shared_ptr<Receiver> receiver) {
    configureCurrentThread("com.velmorth.jovra.desktop.udp", QueuePriority::userInitiated);
    std::vector<std::uint8_t> buffer(receiveBufferSize);
    const UdpSocket& socket = *receiver->socket;
    while (!receiver->stopping.load()) {
        pollfd fds[2] = {{socket.descriptor(), POLLIN, 0}, {receiver->wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Drain what is waiting, then wait again.
        while (!receiver->stopping.load()) {
            const auto received = socket.receive(buffer);
            if (!received || received->size < 1) break;
            auto sender = weak.lock();
            if (!sender) return;
            // Only the plug-in may speak to us: it answers from 127.0.0.1 and the
            // port it listens on. Anything else local is counted and dropped.
            if (received->sourceAddress != loopbackAddress || received->sourcePort != sender->port_) {
                std::lock_guard guard(sender->lock_);
                ++sender->foreignDatagrams_;
                continue;
            }
            sender->handleReceived({buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(received->size)});
        }
    }
}

void DesktopPoseSender::handleReceived(std::vector<std::uint8_t> bytes) {
    const auto status = StatusMessage::decode(bytes);
    if (onDatagram_) onDatagram_(std::move(bytes));
    if (!status) return;
    const double at = clock_();
    std::lock_guard guard(lock_);
    lastStatusAt_ = at;
    lastStatus_ = status.value();
    if (status->receiving && status->appliedSendTime > 0)
        endToEndMs_ = (at - status->appliedSendTime) * 1000.0;
    else
        endToEndMs_.reset();
}

DesktopPoseSender::Link DesktopPoseSender::link(double now) const {
    std::lock_guard guard(lock_);
    if (!neutral_ || !firstSendAt_) return Link::idle;
    if (lastStatusAt_ && now - *lastStatusAt_ < linkFreshSec && lastStatus_) {
        return lastStatus_->protocolVersion == connectedProtocol && !lastStatus_->peerReportsBadProtocol
                   ? Link::connected
                   : Link::updateRequired;
    }
    return now - *firstSendAt_ < linkFreshSec ? Link::waiting : Link::notResponding;
}

std::optional<double> DesktopPoseSender::lastPoseSentAt() const {
    std::lock_guard guard(lock_);
    return lastPoseSentAt_;
}

std::optional<double> DesktopPoseSender::endToEndMs() const {
    std::lock_guard guard(lock_);
    return endToEndMs_;
}

std::optional<StatusMessage> DesktopPoseSender::lastStatus() const {
    std::lock_guard guard(lock_);
    return lastStatus_;
}

std::uint64_t DesktopPoseSender::foreignDatagrams() const {
    std::lock_guard guard(lock_);
    return foreignDatagrams_;
}

}  // namespace jovra
