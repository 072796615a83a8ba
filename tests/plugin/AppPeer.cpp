#include "AppPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "Wire.h"

AppPeer::AppPeer(int pluginPort) : pluginPort_(pluginPort) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        throw std::runtime_error("cannot open the test peer's socket");
    }
    int size = 1 << 20;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

AppPeer::~AppPeer() {
    if (fd_ >= 0) close(fd_);
}

void AppPeer::send(const Bytes& datagram) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<std::uint16_t>(pluginPort_));
    sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

std::vector<Bytes> AppPeer::receiveAll() {
    std::vector<Bytes> out;
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0) break;
        out.emplace_back(buf, buf + n);
    }
    return out;
}

std::vector<Bytes> AppPeer::withMagic(const std::vector<Bytes>& all, const char* magic) {
    std::vector<Bytes> out;
    for (const Bytes& b : all) {
        if (b.size() >= 4 && std::memcmp(b.data(), magic, 4) == 0) out.push_back(b);
    }
    return out;
}

Bytes poseDatagram(const PoseSpec& p, std::size_t length) {
    Bytes b(48, 0);
    std::memcpy(b.data(), "KVXT", 4);
    wire::putU16(&b[4], p.version);
    wire::putU16(&b[6], p.tracked ? 1 : 0);
    wire::putU32(&b[8], p.seq);
    wire::putF64(&b[16], p.sendTime);
    const float v[6] = {p.x, p.y, p.z, p.yaw, p.pitch, p.roll};
    for (int i = 0; i < 6; ++i) wire::putF32(&b[24 + 4 * i], v[i]);
    b.resize(length, 0);
    return b;
}

Bytes helloDatagram() {
    Bytes b(14, 0);
    std::memcpy(b.data(), "KVXQ", 4);
    return b;
}

Bytes airportQuery(const std::string& ident) {
    Bytes b = helloDatagram();
    wire::putU16(&b[4], 1);
    std::memcpy(&b[6], ident.data(), std::min<std::size_t>(ident.size(), 8));
    return b;
}
