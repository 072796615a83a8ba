// Which datagrams the plug-in takes: only from the loopback network, and a pose
// only when its real length, version and numbers are right.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "FlightLoop.h"
#include "LinkSocket.h"
#include "PluginState.h"
#include "Wire.h"

namespace {

sockaddr_in from(const char* address) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address, &a.sin_addr);
    a.sin_port = htons(50000);
    return a;
}

std::uint8_t* pose(std::uint8_t (&b)[48], std::uint32_t seq) {
    std::memset(b, 0, sizeof b);
    std::memcpy(b, "KVXT", 4);
    wire::putU16(b + 4, 4);
    wire::putU16(b + 6, 1);
    wire::putU32(b + 8, seq);
    return b;
}

TEST(DatagramFilter, OnlyLoopbackSourcesCount) {
    for (const char* a : {"127.0.0.1", "127.1.2.3", "127.255.255.254"}) EXPECT_TRUE(IsLoopbackSource(from(a))) << a;
    for (const char* a : {"10.0.0.1", "192.168.1.20", "0.0.0.0", "126.255.255.255", "128.0.0.1"}) {
        EXPECT_FALSE(IsLoopbackSource(from(a))) << a;
    }
    sockaddr_in v6like = from("127.0.0.1");
    v6like.sin_family = AF_INET6;
    EXPECT_FALSE(IsLoopbackSource(v6like));
}

TEST(DatagramFilter, ADatagramFromAnotherHostChangesNothing) {
    std::uint8_t b[48];
    std::uint32_t drained = 0;
    HandleDatagram(pose(b, 9), 48, from("192.168.1.20"), &drained);
    std::uint8_t hello[14] = {'K', 'V', 'X', 'Q'};
    HandleDatagram(hello, 14, from("10.0.0.1"), &drained);
    HandleDatagram(hello, 3, from("10.0.0.1"), &drained);
    EXPECT_FALSE(gHavePeer);
    EXPECT_FALSE(gHaveLatest);
    EXPECT_EQ(drained, 0u);
    EXPECT_EQ(gBadPacket, 0u);
    EXPECT_EQ(gRecvCount, 0u);

    // The same pose from this machine is taken.
    HandleDatagram(pose(b, 9), 48, from("127.0.0.1"), &drained);
    EXPECT_TRUE(gHavePeer);
    EXPECT_TRUE(gHaveLatest);
    EXPECT_EQ(gLastSeq, 9u);
    EXPECT_EQ(drained, 1u);
}

TEST(DatagramFilter, PoseJudgedByRealLengthVersionAndNumbers) {
    std::uint8_t b[48];
    EXPECT_EQ(wire::checkPose(pose(b, 1), 48), wire::PoseCheck::ok);
    // What the socket reports is the length on the wire, even past the 48 bytes held.
    EXPECT_EQ(wire::checkPose(pose(b, 1), 49), wire::PoseCheck::wrongProtocol);
    EXPECT_EQ(wire::checkPose(pose(b, 1), 47), wire::PoseCheck::wrongProtocol);
    wire::putU16(pose(b, 1) + 4, 3);
    EXPECT_EQ(wire::checkPose(b, 48), wire::PoseCheck::wrongProtocol);
    for (std::size_t off : {16, 24, 28, 32, 36, 40, 44}) {
        pose(b, 1);
        if (off == 16) {
            wire::putF64(b + off, INFINITY);
        } else {
            wire::putF32(b + off, NAN);
        }
        EXPECT_EQ(wire::checkPose(b, 48), wire::PoseCheck::nonFinite) << off;
    }
}

}  // namespace
