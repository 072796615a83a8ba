/*
 * Sends UDP datagrams to a loopback port from several threads at once. The constructor starts the
 * threads; each prepares its own pool of datagrams and cycles through it until a count, a time
 * limit or the stop flag ends it. The destructor sets that flag and joins them. Progress is shared
 * through atomic counters, so it can be read while the threads run.
 */
#include "Flood.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace simhost {

namespace {

struct Datagram {
    std::uint8_t bytes[64];
    std::size_t size;
};

// Random bytes, three in four behind the pose magic, some of them a pose's
// length with a non-finite number: nothing the link can take for a pose or a
// query, but all that once looked enough like the application to pass for it.
std::vector<Datagram> junk(std::minstd_rand& random) {
    std::vector<Datagram> pool(64);
    for (std::size_t i = 0; i < pool.size(); ++i) {
        Datagram& d = pool[i];
        for (std::uint8_t& b : d.bytes) b = static_cast<std::uint8_t>(random());
        d.size = 1 + random() % sizeof d.bytes;
        if (i % 4 == 0) {
            if (d.size == 14) ++d.size;  // never a query by chance
            continue;
        }
        std::memcpy(d.bytes, "KVXT", 4);
        // Entries 1, 9, 17 and so on get a pose's full length; the others keep their random size,
        // but never less than the four magic bytes.
        d.size = i % 8 == 1 ? 48 : std::max<std::size_t>(d.size, 4);
        // Tests the size and not the index, so that a random length of 48 gets the NaN too.
        if (d.size == 48) {
            const std::uint8_t versionAndNaN[] = {4, 0, 1, 0};
            std::memcpy(d.bytes + 4, versionAndNaN, sizeof versionAndNaN);
            const float nan = std::numeric_limits<float>::quiet_NaN();
            std::memcpy(d.bytes + 36, &nan, sizeof nan);
        }
    }
    return pool;
}

Datagram forgedPose() {
    Datagram d{{'K', 'V', 'X', 'T', 4, 0, 1, 0}, 48};              // version 4, tracked
    std::memcpy(d.bytes + 36, &Flood::kForgedYaw, sizeof(float));  // little-endian, as on the wire
    return d;
}

}  // namespace

Flood::Flood(int port, int senders, Kind kind, std::uint64_t maxPerSender, double seconds) {
    // Set before the first thread exists, because each sender counts itself down and an early
    // finisher must not make running() false while others are still to start.
    running_ = senders;
    for (int i = 0; i < senders; ++i) {
        const bool forged = kind == Kind::forgedPoses || (kind == Kind::mixed && i % 2 == 1);
        // Seeds run 1, 7920, 15839 and so on, so senders differ from one another but repeat from
        // run to run.
        threads_.emplace_back(
            [=, this] { send(port, forged, maxPerSender, seconds, static_cast<unsigned>(i) * 7919u + 1u); });
    }
}

Flood::~Flood() { stop(); }

void Flood::stop() {
    stop_ = true;
    for (std::thread& t : threads_) {
        if (t.joinable()) t.join();
    }
}

void Flood::send(int port, bool forged, std::uint64_t maxPerSender, double seconds, unsigned seed) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    std::minstd_rand random(seed);
    std::vector<Datagram> pool = forged ? std::vector<Datagram>{forgedPose()} : junk(random);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t n = 0;
    while (fd >= 0 && n < maxPerSender && !stop_.load(std::memory_order_relaxed)) {
        // The clock is read once per 256 datagrams, so a sender can pass its end time by up to 255
        // sends.
        if ((n & 255) == 0 && std::chrono::steady_clock::now() >= end) break;
        Datagram& d = pool[n % pool.size()];
        if (forged) {
            const std::uint32_t seq = static_cast<std::uint32_t>(random());
            std::memcpy(d.bytes + 8, &seq, sizeof seq);
        }
        (void)sendto(fd, d.bytes, d.size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ++n;
        if ((n & 1023) == 0) sent_ += 1024;
    }
    // The loop adds whole blocks of 1024, and this adds what is left: for n = 2500 it is 452 after
    // 2048.
    sent_ += n & 1023;
    if (fd >= 0) close(fd);
    // Comes last, so once running() is false the sent total is complete.
    --running_;
}

}  // namespace simhost
