// The sender's socket, receive thread and link state, over real loopback sockets.
#include "GoldenDatagram.h"
#include "SenderFixture.h"

#include "link/QueryDatagrams.h"
#include "sys/dispatch/Uptime.h"

#include <bit>
#include <cstring>

using namespace jovra;
using Link = DesktopPoseSender::Link;

namespace {

std::vector<std::uint8_t> statusDatagram(std::uint16_t version, bool receiving, double appliedSendTime,
                                         bool badProtocol = false) {
    auto bytes = goldenDatagram("status-v4.hex");
    bytes[4] = static_cast<std::uint8_t>(version);
    bytes[6] = static_cast<std::uint8_t>((receiving ? 1 : 0) | 2 | (badProtocol ? 4 : 0));
    const auto bits = std::bit_cast<std::uint64_t>(appliedSendTime);
    for (int i = 0; i < 8; ++i) bytes[60 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return bytes;
}

}  // namespace

class SenderLinkTest : public SenderTest {
protected:
    // Sends `bytes` as the plug-in would and waits until the sender has taken it.
    void fromPlugin(const std::vector<std::uint8_t>& bytes) {
        const std::size_t before = receivedCount();
        plugin.socket->sendTo(bytes, *sender->localPort());
        ASSERT_TRUE(eventually([&] { return receivedCount() > before; }));
    }

    void centreAndSendFirst(double at) {
        sender->centerView(SenderTest::pose(0));
        sender->submit(SenderTest::pose(0), true, at);
        ASSERT_TRUE(tickAt(at));
    }
};

TEST_F(SenderLinkTest, OpenTwiceKeepsOneSocket) {
    const auto port = sender->localPort();
    ASSERT_TRUE(port);
    EXPECT_TRUE(sender->open());
    EXPECT_EQ(sender->localPort(), port);
}

TEST_F(SenderLinkTest, LinkStatesFollowStatusAge) {
    now = 50.0;
    fromPlugin(statusDatagram(4, true, 0));
    EXPECT_EQ(sender->link(50.0), Link::idle);  // not centred: idle even with status

    centreAndSendFirst(100.0);
    EXPECT_EQ(sender->link(100.0), Link::waiting);  // the status from before is stale
    EXPECT_EQ(sender->link(101.49), Link::waiting);
    EXPECT_EQ(sender->link(101.5), Link::notResponding);

    now = 102.0;
    fromPlugin(statusDatagram(4, true, 101.99));
    EXPECT_EQ(sender->link(102.5), Link::connected);
    EXPECT_NEAR(*sender->endToEndMs(), 10.0, 1e-6);
    EXPECT_EQ(sender->link(103.5), Link::notResponding);  // 1.5 s after the last status

    now = 104.0;
    fromPlugin(statusDatagram(3, true, 103.99));
    EXPECT_EQ(sender->link(104.0), Link::updateRequired);
    now = 104.1;
    fromPlugin(statusDatagram(4, true, 104.0, /*badProtocol=*/true));
    EXPECT_EQ(sender->link(104.1), Link::updateRequired);

    sender->resetOutput();  // back to idle until the next Center View and tick
    EXPECT_EQ(sender->link(104.2), Link::idle);
    EXPECT_FALSE(sender->lastStatus());
}

TEST_F(SenderLinkTest, EndToEndNeedsReceivingAndAnEcho) {
    centreAndSendFirst(100.0);
    now = 100.5;
    fromPlugin(statusDatagram(4, true, 100.48));
    EXPECT_NEAR(*sender->endToEndMs(), 20.0, 1e-6);
    fromPlugin(statusDatagram(4, false, 100.48));
    EXPECT_FALSE(sender->endToEndMs());
    fromPlugin(statusDatagram(4, true, 100.48));
    fromPlugin(statusDatagram(4, true, 0));
    EXPECT_FALSE(sender->endToEndMs());
}

TEST_F(SenderLinkTest, EveryPluginDatagramReachesTheCallbackButOnlyStatusMovesTheLink) {
    centreAndSendFirst(100.0);
    now = 100.2;
    fromPlugin(goldenDatagram("flight-state-airborne.hex"));
    fromPlugin({1, 2, 3});
    EXPECT_FALSE(sender->lastStatus());
    EXPECT_EQ(sender->link(100.2), Link::waiting);
    std::lock_guard lock(receivedMutex);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], goldenDatagram("flight-state-airborne.hex"));
}

TEST_F(SenderLinkTest, DatagramsFromOtherPortsAreCountedAndDropped) {
    centreAndSendFirst(100.0);
    auto stranger = UdpSocket::openLoopback();
    ASSERT_TRUE(stranger);
    stranger->sendTo(statusDatagram(4, true, 99.0), *sender->localPort());
    ASSERT_TRUE(eventually([&] { return sender->foreignDatagrams() == 1; }));
    EXPECT_EQ(receivedCount(), 0u);
    EXPECT_FALSE(sender->lastStatus());
    EXPECT_EQ(sender->link(100.1), Link::waiting);
}

TEST_F(SenderLinkTest, SendAndQueriesGoToThePluginPortUntilClosed) {
    const auto hello = helloDatagram();
    sender->send(hello);
    EXPECT_EQ(plugin.next(), std::vector<std::uint8_t>(hello.begin(), hello.end()));
    const auto query = airportQueryDatagram("KSEA");
    sender->send(query);
    EXPECT_EQ(plugin.next(), std::vector<std::uint8_t>(query.begin(), query.end()));

    centreAndSendFirst(100.0);
    ASSERT_FALSE(plugin.next().empty());
    sender->close();
    EXPECT_FALSE(sender->isOpen());
    EXPECT_FALSE(sender->localPort());
    sender->send(helloDatagram());
    sender->submit(SenderTest::pose(1), true, 100.1);
    EXPECT_FALSE(tickAt(100.1));  // closed: ticks send nothing
    EXPECT_TRUE(plugin.next(50).empty());
    EXPECT_TRUE(sender->open());  // and it can open again
}

// An instance that does not record must leave the plug-in to the one that does: the
// plug-in reports to whoever spoke last, so neither a pose, a hello nor a query goes
// out until the link is this instance's.
TEST(PoseSenderOwner, NothingGoesToThePlugInWhileTheLinkIsAnotherInstances) {
    FakePlugin plugin;
    ASSERT_TRUE(plugin.socket);
    std::atomic<bool> owns{false};
    std::atomic<double> now{100.0};
    auto sender = DesktopPoseSender::make(
        plugin.port(), [&] { return now.load(); }, [](std::vector<std::uint8_t>) {}, [&] { return owns.load(); });
    ASSERT_TRUE(sender->open());
    sender->centerView(HeadPose{});
    sender->submit(HeadPose{}, true, 100.0);
    EXPECT_FALSE(sender->tick());
    sender->send(helloDatagram());
    sender->send(airportQueryDatagram("KSEA"));
    EXPECT_EQ(sender->link(100.1), Link::idle);
    EXPECT_FALSE(sender->lastPoseSentAt());

    // Once it is, the first datagram the plug-in gets is the one sent after.
    owns = true;
    const auto query = airportQueryDatagram("KBFI");
    sender->send(query);
    EXPECT_EQ(plugin.next(), std::vector<std::uint8_t>(query.begin(), query.end()));
    now = 100.1;
    EXPECT_TRUE(sender->tick());
    EXPECT_EQ(plugin.next().size(), 48u);
    EXPECT_EQ(sender->link(100.2), Link::waiting);
}

// The rate itself is measured by bench/pose_sender_timing.
TEST(PoseSenderOutput, ARealRunSendsInSequenceNeverFasterThan120AndOneTimerForTwoStarts) {
    FakePlugin plugin;
    auto sender = DesktopPoseSender::make(
        plugin.port(), [] { return uptime(); }, nullptr);
    ASSERT_TRUE(sender->open());
    sender->centerView(HeadPose{});
    sender->submit(HeadPose{}, true, uptime());
    const double start = uptime();
    sender->startOutput();
    sender->startOutput();  // a second start keeps the one timer

    std::vector<std::uint32_t> sequences;
    ASSERT_TRUE(eventually([&] { return sequences.size() >= 240; },
                           [&] {
                               const auto bytes = plugin.next(50);
                               if (bytes.size() != 48) return;
                               std::uint32_t seq;
                               std::memcpy(&seq, bytes.data() + 8, 4);
                               sequences.push_back(seq);
                           }));
    const double elapsed = uptime() - start;
    sender->stopOutput();
    // A loaded machine may skip deadlines, never add ticks.
    EXPECT_LE(sequences.size(), elapsed * 120 + 2);
    for (std::size_t i = 1; i < sequences.size(); ++i) ASSERT_EQ(sequences[i], sequences[i - 1] + 1) << i;
}
