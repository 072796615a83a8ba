// The application's end of the link in tests: a UDP socket on 127.0.0.1 with an
// ephemeral port that sends to the plug-in and collects what it answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

class AppPeer {
public:
    explicit AppPeer(int pluginPort);
    ~AppPeer();
    AppPeer(const AppPeer&) = delete;
    AppPeer& operator=(const AppPeer&) = delete;

    void send(const Bytes& datagram);
    // Everything received so far, without waiting: the plug-in sends within the
    // frame the host runs, and loopback delivers before sendto returns.
    std::vector<Bytes> receiveAll();
    // Only the datagrams whose magic is the given four characters.
    static std::vector<Bytes> withMagic(const std::vector<Bytes>& all, const char* magic);

private:
    int fd_ = -1;
    int pluginPort_;
};

// Datagrams of the application, built byte by byte.
struct PoseSpec {
    std::uint16_t version = 4;
    bool tracked = true;
    std::uint32_t seq = 1;
    double sendTime = 0;
    float x = 0, y = 0, z = 0, yaw = 0, pitch = 0, roll = 0;
};
Bytes poseDatagram(const PoseSpec& p, std::size_t length = 48);
Bytes helloDatagram();
Bytes airportQuery(const std::string& ident);
