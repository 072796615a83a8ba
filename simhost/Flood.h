// Local senders that flood the plug-in's port on loopback, for the flood tests and
// the flood bench. Each sender is a thread with a socket of its own; every flood is
// bounded in count and in time.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace simhost {

class Flood {
public:
    enum class Kind {
        junk,         // random bytes, most behind the pose magic, none a well-formed pose or query
        forgedPoses,  // well-formed poses with random sequence numbers, looking 30 degrees left
        mixed,        // junk from the even senders, forged poses from the odd ones
    };
    // The yaw every forged pose carries, so that a view they take over shows it.
    static constexpr float kForgedYaw = -30.0f;

    // Starts `senders` threads sending to 127.0.0.1:port as fast as they can until
    // each has sent maxPerSender datagrams, `seconds` have passed, or stop().
    Flood(int port, int senders, Kind kind, std::uint64_t maxPerSender, double seconds);
    ~Flood();
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    void stop();
    // Datagrams handed to the system so far (it may have dropped many).
    std::uint64_t sent() const { return sent_.load(); }
    bool running() const { return running_.load() > 0; }

private:
    std::vector<std::thread> threads_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<int> running_{0};

    void send(int port, bool forged, std::uint64_t maxPerSender, double seconds, unsigned seed);
};

}  // namespace simhost
