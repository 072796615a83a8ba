#include "LinkSocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "PluginState.h"

int ListenPortFromEnvironment(bool* ignored) {
    *ignored = false;
    const char* text = std::getenv("ORVANEBRIDGE_PORT");
    if (!text || !*text) return kDefaultPort;
    int port = -1;
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, port);
    if (ec != std::errc() || ptr != end || port < 0 || port > 65535) {
        *ignored = true;
        return kDefaultPort;
    }
    return port;
}

namespace {

// Room for a few frames of the application's traffic: 120 poses a second at a slow
// 15 frames a second is 8 a frame. The system counts about 1 KiB for each small
// datagram and doubles what is asked, so this holds some 40. A bigger queue would
// only hold older poses; a flood fills any size.
constexpr int kReceiveBufferBytes = 16384;

int NewSocket() {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int size = kReceiveBufferBytes;
    (void)setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    return fd;
}

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    return addr;
}

void SetReusePort(int fd, int on) { (void)setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on); }

}  // namespace

int OpenLinkSocket(int port, bool* bindFailed) {
    *bindFailed = false;
    int fd = NewSocket();
    if (fd < 0) return -1;
    const sockaddr_in addr = LoopbackAddress(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        *bindFailed = true;
        return -1;
    }
    return fd;
}

int OpenPeerSocket(int mainSocket, int port, const sockaddr_in& peer) {
    int fd = NewSocket();
    if (fd < 0) return -1;
    // Sharing the port needs the flag on both sockets while the second binds. It is
    // cleared at once: only for that moment could another program of the same user
    // bind the port too.
    SetReusePort(mainSocket, 1);
    SetReusePort(fd, 1);
    const sockaddr_in addr = LoopbackAddress(port);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    SetReusePort(mainSocket, 0);
    SetReusePort(fd, 0);
    if (!bound || connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

int BoundPort(int socket) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return -1;
    return ntohs(addr.sin_port);
}

bool IsLoopbackSource(const sockaddr_in& source) {
    return source.sin_family == AF_INET && (ntohl(source.sin_addr.s_addr) >> 24) == 127;
}

void SendToPeer(const void* data, std::size_t size) {
    if (gSocket < 0 || !gHavePeer) return;
    (void)sendto(gSocket, data, size, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&gPeer),
                 sizeof gPeer);
}
