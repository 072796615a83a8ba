#pragma once

#include "link/OneEuroFilter.h"
#include "link/PosePacket.h"
#include "link/StatusMessage.h"
#include "tracking/HeadPose.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace jovra {

class StrictTimer;
class UdpSocket;

// Turns the head poses of the camera frames (about 30 a second) into a smooth
// stream of pose datagrams, 120 a second, to the simulator plug-in on
// 127.0.0.1:port; reads what the plug-in sends back and derives the link state.
//
// All state sits under one lock; no callback, encode or system call runs while it
// is held. Ticks run on a strict timer thread ("output"), receives on their own
// thread ("udp"), submits on the caller's (video) thread.
class DesktopPoseSender : public std::enable_shared_from_this<DesktopPoseSender> {
public:
    enum class Link { idle, waiting, connected, notResponding, updateRequired };
    // The case's name as written in code ("notResponding"), for reports.
    static const char* linkName(Link link);

    // Six axes in the order the datagram carries them.
    struct Axes {
        std::array<double, 3> rotation{};     // yaw, pitch, roll, degrees
        std::array<double, 3> translation{};  // x, y, z, metres
        bool operator==(const Axes&) const = default;
    };

    // A straight move between two filtered poses over one camera frame interval,
    // so each camera step is spread over the ticks that follow it.
    struct Glide {
        Axes from, to;
        double start = 0;
        double duration = 0;
        Axes position(double now) const;
    };

    struct Timed {
        HeadPose pose;
        double at = 0;
    };

    struct FaceLossHold {
        std::optional<Timed> lastTracked;
    };

    using Clock = std::function<double()>;
    using DatagramHandler = std::function<void(std::vector<std::uint8_t>)>;
    // Whether this application may speak to the plug-in now; asked, from any thread
    // and without the lock, before every datagram.
    using LinkOwner = std::function<bool()>;

    // `clock` gives the uptime in seconds; `onDatagram` receives every datagram
    // the plug-in sends, on the receive thread. While `ownsLink` (when given) says
    // no, nothing is sent: the plug-in reports to whoever spoke last, which must be
    // the instance that records. Opens nothing.
    static std::shared_ptr<DesktopPoseSender> make(std::uint16_t port, Clock clock, DatagramHandler onDatagram,
                                                   LinkOwner ownsLink = {});
    ~DesktopPoseSender();

    DesktopPoseSender(const DesktopPoseSender&) = delete;
    DesktopPoseSender& operator=(const DesktopPoseSender&) = delete;

    // --- set by the application model -------------------------------------------
    // Center View: the neutral pose, with the filters restarted from it.
    void centerView(const HeadPose& neutral);
    void setPaused(bool paused);
    void setSensitivity(float sensitivity);
    void setTranslationOn(bool on);

    // --- shaping -------------------------------------------------------------------
    // Called once per camera frame with the last accepted pose and whether this
    // frame's sample was accepted. Returns what the shaping produced, for the
    // diagnostics row; none before Center View or without a socket.
    std::optional<PosePacket::Fields> submit(const HeadPose& pose, bool tracked, double now);

    // One 120 Hz step: shapes the latest glide at clock() and sends one pose
    // datagram. Returns the fields sent, or none when nothing is to be sent (also
    // while the link is another instance's).
    std::optional<PosePacket::Fields> tick();

    // Forget the neutral pose, pause and link times; the link falls back to idle.
    // The sequence number continues.
    void resetOutput();
    void startOutput();
    void stopOutput();

    // --- socket and link ----------------------------------------------------------
    // Binds a local socket (127.0.0.1, any port) and starts the receive thread;
    // true when open (also when it already was).
    bool open();
    // Stops receiving; the descriptor closes once no send can still use it.
    void close();
    bool isOpen() const;
    // One datagram to 127.0.0.1:port, from any thread; dropped while closed or while
    // the link is another instance's.
    void send(std::span<const std::uint8_t> bytes);

    Link link(double now) const;
    // When the last pose datagram went out (clock seconds); none before the first.
    std::optional<double> lastPoseSentAt() const;

    // --- read by the pipeline's diagnostics and by tests -------------------------
    std::optional<double> endToEndMs() const;
    std::optional<StatusMessage> lastStatus() const;
    double frameInterval() const;
    double translationWeight() const;
    std::uint32_t sequence() const;
    // Datagrams dropped because they came from another address or port than the
    // plug-in's; the plug-in answers from the port it listens on.
    std::uint64_t foreignDatagrams() const;
    // The local port, once open.
    std::optional<std::uint16_t> localPort() const;

    // Tests reach the wrap of the sequence number without 2^32 ticks.
    void setSequenceForTesting(std::uint32_t sequence);

private:
    DesktopPoseSender(std::uint16_t port, Clock clock, DatagramHandler onDatagram, LinkOwner ownsLink);
    bool ownsLink() const { return !ownsLink_ || ownsLink_(); }

    struct Receiver;

    void resetFiltersLocked();
    void resetFilterBankLocked();
    static void receiveLoop(std::weak_ptr<DesktopPoseSender> sender, std::shared_ptr<Receiver> receiver);
    void handleReceived(std::vector<std::uint8_t> bytes);

    mutable std::mutex lock_;
    std::optional<HeadPose> neutral_;
    bool paused_ = false;
    float sensitivity_ = 1.0f;
    bool translationOn_ = true;
    double translationWeight_ = 1.0;
    FaceLossHold faceLossHold_;
    std::optional<Timed> edge_;
    bool wasTracked_ = true;
    std::array<OneEuroFilter, 6> filters_;  // x, y, z, yaw, pitch, roll
    std::optional<Glide> glide_;
    struct Latest {
        bool tracked = false;
        double at = 0;
    };
    std::optional<Latest> latest_;
    double frameInterval_ = 1.0 / 30.0;
    std::optional<Axes> output_;
    std::optional<double> lastTickAt_;
    std::uint32_t sequence_ = 0;
    std::optional<double> firstSendAt_;
    std::optional<double> lastPoseSentAt_;
    std::optional<double> lastStatusAt_;
    std::optional<StatusMessage> lastStatus_;
    std::optional<double> endToEndMs_;
    std::uint64_t foreignDatagrams_ = 0;

    const std::uint16_t port_;
    const Clock clock_;
    const DatagramHandler onDatagram_;
    const LinkOwner ownsLink_;

    std::shared_ptr<UdpSocket> socket_;
    std::shared_ptr<Receiver> receiver_;
    std::unique_ptr<StrictTimer> timer_;
};

}  // namespace jovra
