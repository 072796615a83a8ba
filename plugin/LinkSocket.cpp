#include "LinkSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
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

int OpenLinkSocket(int port, bool* bindFailed) {
    *bindFailed = false;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int size = 16384;
    (void)setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    int fl = fcntl(fd, F_GETFL, 0);
    (void)fcntl(fd, F_SETFL, fl | O_NONBLOCK);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        *bindFailed = true;
        return -1;
    }
    return fd;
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
