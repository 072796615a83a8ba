// Poses from the application move the pilot's head view: acceptance rules,
// sequence numbers, gains, clamps, the stale-pose fade and the eye reference.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "PluginFixture.h"
#include "Wire.h"

namespace {

class Pose : public StartedPlugin {
protected:
    // The newest status datagram of the last frame.
    Bytes lastStatus() {
        auto statuses = AppPeer::withMagic(app->receiveAll(), "KVXS");
        return statuses.empty() ? Bytes() : statuses.back();
    }

    // One fresh pose per frame, with rising sequence numbers.
    void stream(PoseSpec& p, int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            ++p.seq;
            app->send(poseDatagram(p));
            host.frame(dt);
        }
    }

    void expectView(float x, float y, float z, float psi, float the, float phi) {
        EXPECT_NEAR(head("x"), eye("X") + x, 1e-5);
        EXPECT_NEAR(head("y"), eye("Y") + y, 1e-5);
        EXPECT_NEAR(head("z"), eye("Z") + z, 1e-5);
        EXPECT_NEAR(head("psi"), psi, 1e-4);
        EXPECT_NEAR(head("the"), the, 1e-4);
        EXPECT_NEAR(head("phi"), phi, 1e-4);
    }
};

TEST_F(Pose, FollowsGainsAndClampsAfterFadingIn) {
    PoseSpec p;
    p.x = 0.5f;  // clamped to 0.35
    p.y = 0.1f;  // doubled
    p.z = 0.1f;  // reversed
    p.yaw = 40;  // 100 clamped to 80
    p.pitch = 10;
    p.roll = 10;
    app->send(poseDatagram(p));
    // A frame time of 0 counts as 1/60 s: the blend rises by (1/60)/0.3.
    host.frame(0.0f);
    const float w = (1.0f / 60.0f) / 0.3f;
    expectView(0.35f * w, 0.2f * w, -0.1f * w, 80 * w, -20 * w, -10 * w);
    EXPECT_TRUE(host.logged("eye reference captured: x=-0.250 y=0.950 z=-1.200"));
    // Fresh poses keep the weight rising to 1 within 0.3 s.
    stream(p, 20);
    expectView(0.35f, 0.2f, -0.1f, 80, -20, -10);
}

TEST_F(Pose, StalePoseFadesToTheEyeReference) {
    PoseSpec p;
    p.x = 0.2f;
    p.yaw = 10;
    stream(p, 30, 0.01f);
    expectView(0.2f, 0, 0, 25, 0, 0);
    // 0.4 s without a pose: the target weight is 1 - 2 * (0.4 - 0.15) = 0.5.
    frames(40, 0.01f);
    EXPECT_NEAR(head("x"), eye("X") + 0.2f * 0.5f, 2e-3);
    // By 0.65 s the view is back at the eye reference, and stays under control.
    frames(30, 0.01f);
    expectView(0, 0, 0, 0, 0, 0);
    const auto writes = host.ref("sim/graphics/view/pilots_head_psi")->writes;
    frames(3, 0.01f);
    EXPECT_EQ(host.ref("sim/graphics/view/pilots_head_psi")->writes, writes + 3);
}

TEST_F(Pose, UntrackedPosesFadeLikeStaleOnes) {
    PoseSpec p;
    p.tracked = false;
    p.yaw = 10;
    p.seq = 0;
    stream(p, 60, 0.02f);
    expectView(0, 0, 0, 0, 0, 0);
    // The status echoes the pose all the same, without the receiving flag.
    Bytes s = lastStatus();
    ASSERT_EQ(s.size(), 80u);
    EXPECT_EQ(wire::getU16(&s[6]), 2);
    EXPECT_EQ(wire::getU32(&s[68]), 60u);
}

TEST_F(Pose, WrongLengthOrVersionFromThePeerIsBadProtocol) {
    // An application of another protocol still says hello, which makes it the peer.
    app->send(helloDatagram());
    host.frame(0.01f);
    struct Case {
        std::size_t length;
        std::uint16_t version;
    };
    for (Case c : {Case{47, 4}, Case{48, 3}, Case{49, 4}, Case{100, 4}}) {
        SCOPED_TRACE(c.length);
        PoseSpec p;
        p.version = c.version;
        p.yaw = 10;
        app->send(poseDatagram(p, c.length));
        host.frame(0.01f);
        Bytes s = lastStatus();
        ASSERT_EQ(s.size(), 80u);
        EXPECT_EQ(wire::getU16(&s[6]), 6);  // view OK + bad protocol
        EXPECT_EQ(wire::getU32(&s[68]), 0u);
        EXPECT_EQ(host.ref("sim/graphics/view/pilots_head_psi")->writes, 0u);
    }
    // A good pose clears the flag; now it is also receiving.
    PoseSpec good;
    good.seq = 7;
    good.sendTime = 1234.5;
    app->send(poseDatagram(good));
    host.frame(0.01f);
    host.frame(0.01f);
    Bytes s = lastStatus();
    EXPECT_EQ(wire::getU16(&s[6]), 3);
    EXPECT_EQ(wire::getF64(&s[60]), 1234.5);
    EXPECT_EQ(wire::getU32(&s[68]), 7u);
}

TEST_F(Pose, NonFiniteFieldsAreDropped) {
    PoseSpec p;
    p.seq = 1;
    p.yaw = 10;
    app->send(poseDatagram(p));
    host.frame(0.01f);
    PoseSpec bad = p;
    bad.seq = 2;
    bad.yaw = NAN;
    app->send(poseDatagram(bad));
    bad.seq = 3;
    bad.yaw = 10;
    bad.sendTime = INFINITY;
    app->send(poseDatagram(bad));
    host.frame(0.01f);
    Bytes s = lastStatus();
    EXPECT_EQ(wire::getU32(&s[68]), 1u);
    EXPECT_EQ(wire::getU16(&s[6]) & 4, 0);  // right protocol, just bad numbers
    EXPECT_FALSE(std::isnan(head("psi")));
}

TEST_F(Pose, SequenceRules) {
    auto sendSeq = [&](std::uint32_t seq) {
        PoseSpec p;
        p.seq = seq;
        p.yaw = static_cast<float>(seq % 30);
        app->send(poseDatagram(p));
    };
    // 11 after 12 is out of order; the status echoes 12 and counts all three as drained.
    sendSeq(10);
    sendSeq(12);
    sendSeq(11);
    host.frame(0.01f);
    Bytes s = lastStatus();
    EXPECT_EQ(wire::getU32(&s[68]), 12u);
    EXPECT_EQ(wire::getU32(&s[72]), 3u);
    // A repeated number is out of order too.
    sendSeq(12);
    host.frame(0.01f);
    // The application restarted: 5 after 2000 is more than 1000 behind, so it is taken at once.
    sendSeq(2000);
    host.frame(0.01f);
    sendSeq(5);
    host.frame(0.01f);
    s = lastStatus();
    EXPECT_EQ(wire::getU32(&s[68]), 5u);
    EXPECT_TRUE(host.logged("sender restart detected (seq 2000 -> 5), resyncing"));
    // The statistics after 5 s count the two dropped datagrams.
    for (std::uint32_t seq = 6; seq < 600; ++seq) {
        sendSeq(seq);
        host.frame(0.01f);
    }
    EXPECT_TRUE(host.logged("ooo=2 bad=0"));
    EXPECT_TRUE(host.logged("KVXT: link peer=yes proto=ok view=1026 bonjour="));
}

TEST_F(Pose, RestartAfterAPauseIsAcceptedAtOnce) {
    PoseSpec p;
    p.seq = 500;
    app->send(poseDatagram(p));
    host.frame(0.01f);
    frames(110, 0.01f);  // more than 1 s without a pose
    p.seq = 1;
    app->send(poseDatagram(p));
    host.frame(0.01f);
    EXPECT_EQ(wire::getU32(&lastStatus()[68]), 1u);
    EXPECT_TRUE(host.logged("sender restart detected (seq 500 -> 1)"));
}

TEST_F(Pose, HelloMakesThePeerAndOtherDatagramsAreBad) {
    frames(2);
    EXPECT_TRUE(app->receiveAll().empty());  // no peer yet, nothing is sent
    app->send({'J', 'U', 'N', 'K'});
    app->send({'K', 'V', 'X'});
    frames(1);
    EXPECT_TRUE(app->receiveAll().empty());
    app->send(helloDatagram());
    frames(1);
    Bytes s = lastStatus();
    ASSERT_EQ(s.size(), 80u);
    EXPECT_EQ(wire::getU16(&s[4]), 4);
    EXPECT_EQ(wire::getU16(&s[6]), 2);
    EXPECT_EQ(wire::getU32(&s[68]), 0u);
    EXPECT_EQ(wire::getF64(&s[60]), 0.0);
    // An application that only greets keeps its place while it greets, however fast
    // the frames run: here ten seconds of them between two greetings.
    auto other = peer();
    for (int i = 0; i < 3; ++i) {
        frames(600);
        other->send(airportQuery("KSEA"));
        other->send(poseDatagram(PoseSpec{}));
        frames(1);
        EXPECT_TRUE(other->receiveAll().empty());
        app->send(helloDatagram());
    }
    frames(1);
    EXPECT_FALSE(AppPeer::withMagic(app->receiveAll(), "KVXS").empty());
    // Once it has stopped greeting, a second application takes over.
    bool tookOver = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !tookOver && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        other->send(airportQuery("KSEA"));
        frames(1);
        tookOver = !AppPeer::withMagic(other->receiveAll(), "KVXS").empty();
    }
    EXPECT_TRUE(tookOver);
    app->receiveAll();
    frames(1);
    EXPECT_TRUE(app->receiveAll().empty());
}

// Another local program cannot take the view or the reports from an application
// that keeps sending, whatever it sends; once the application has been silent for
// a second, a well-formed pose or hello takes over, and nothing else does.
TEST_F(Pose, AnotherSenderTakesOverOnlyFromASilentPeer) {
    auto other = peer();
    PoseSpec mine;
    mine.yaw = 10;
    stream(mine, 20);
    PoseSpec forged;
    forged.seq = 100000;
    forged.yaw = -30;
    PoseSpec nan = forged;
    nan.roll = NAN;
    PoseSpec oldVersion = forged;
    oldVersion.version = 3;
    const std::vector<Bytes> valid = {poseDatagram(forged), helloDatagram(), airportQuery("KSEA")};
    const std::vector<Bytes> otherProtocol = {
        poseDatagram(forged, 47), poseDatagram(oldVersion), {'K', 'V', 'X', 'T', 0xff}};
    const std::vector<Bytes> junk = {poseDatagram(nan)};
    for (const std::vector<Bytes>* kinds : {&valid, &otherProtocol, &junk}) {
        for (const Bytes& d : *kinds) {
            other->send(d);
            stream(mine, 1);
            Bytes s = lastStatus();
            ASSERT_EQ(s.size(), 80u);
            EXPECT_EQ(wire::getU16(&s[6]), 3);  // receiving, view OK, no bad protocol
            EXPECT_EQ(wire::getU32(&s[68]), mine.seq);
            expectView(0, 0, 0, 25, 0, 0);
            EXPECT_TRUE(other->receiveAll().empty());
        }
    }
    // Silent for 0.95 s: still the peer. Past a second, junk does not take over.
    frames(9, 0.1f);
    other->send(poseDatagram(forged));
    frames(1, 0.05f);
    for (const Bytes& d : junk) other->send(d);
    frames(1, 0.1f);
    EXPECT_TRUE(other->receiveAll().empty());
    EXPECT_EQ(wire::getU32(&lastStatus()[68]), mine.seq);
    other->send(poseDatagram(forged));
    frames(1);
    EXPECT_TRUE(app->receiveAll().empty());
    auto statuses = AppPeer::withMagic(other->receiveAll(), "KVXS");
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(wire::getU16(&statuses[0][6]), 3);
    EXPECT_EQ(wire::getU32(&statuses[0][68]), forged.seq);
    EXPECT_LT(head("psi"), 0);
    // Now the other keeps the peer while it sends, and the application is refused.
    other->send(helloDatagram());
    stream(mine, 1);
    EXPECT_TRUE(app->receiveAll().empty());
    EXPECT_EQ(wire::getU32(&AppPeer::withMagic(other->receiveAll(), "KVXS").back()[68]), forged.seq);
}

// A pose or query of another length or version comes from an application of another
// protocol: it becomes the peer exactly when ours would, and the status tells it that
// it needs an update; it never takes the place of a peer that keeps sending.
TEST_F(Pose, AnotherProtocolBecomesThePeerOnlyWhereOursWould) {
    PoseSpec old;
    old.version = 3;
    Bytes shortQuery = helloDatagram();
    shortQuery.pop_back();
    Bytes longQuery = helloDatagram();
    longQuery.push_back(0);
    Bytes futureQuery = helloDatagram();
    wire::putU16(&futureQuery[4], 2);
    const std::vector<Bytes> kinds = {poseDatagram(PoseSpec{}, 47),
                                      poseDatagram(old),
                                      poseDatagram(PoseSpec{}, 49),
                                      Bytes{'K', 'V', 'X', 'T', 0xff},
                                      shortQuery,
                                      longQuery,
                                      futureQuery};
    PoseSpec mine;
    for (const Bytes& d : kinds) {
        SCOPED_TRACE(testing::PrintToString(Bytes(d.begin(), d.begin() + std::min<std::size_t>(d.size(), 6))) +
                     " length " + std::to_string(d.size()));
        auto other = peer();
        // Ours keeps its place while it sends.
        stream(mine, 5);
        other->send(d);
        stream(mine, 1);
        EXPECT_TRUE(other->receiveAll().empty());
        Bytes s = lastStatus();
        ASSERT_EQ(s.size(), 80u);
        EXPECT_EQ(wire::getU16(&s[6]), 3);  // receiving, view OK

        // Silent past a second: the other protocol's sender becomes the peer, flagged.
        frames(61);
        app->receiveAll();
        other->send(d);
        frames(1);
        auto statuses = AppPeer::withMagic(other->receiveAll(), "KVXS");
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_EQ(wire::getU16(&statuses[0][6]), 6);  // view OK, bad protocol
        EXPECT_TRUE(app->receiveAll().empty());

        // Ours comes back once that one is silent (a query holds its place a while longer).
        bool back = false;
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !back && std::chrono::steady_clock::now() < until;) {
            frames(61);
            stream(mine, 1);
            back = !app->receiveAll().empty();
            if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(back);
        stream(mine, 1);
        s = lastStatus();
        ASSERT_EQ(s.size(), 80u);
        EXPECT_EQ(wire::getU16(&s[6]), 3);  // the flag went with the other peer
    }
}

TEST_F(Pose, PlaneLoadedReArmsTheEyeReference) {
    PoseSpec p;
    p.x = 0.1f;
    stream(p, 30);
    EXPECT_NEAR(head("x"), -0.25f + 0.1f, 1e-5);
    host.setNumber("sim/aircraft/view/acf_peX", -0.4);
    host.message(0, 102, 1);  // another aircraft: nothing changes
    stream(p, 1);
    EXPECT_NEAR(head("x"), -0.25f + 0.1f, 1e-5);
    host.message(0, 102, 0);
    EXPECT_TRUE(host.logged("KVXT: aircraft loaded — eye reference will be re-captured"));
    stream(p, 1);
    EXPECT_NEAR(head("x"), -0.4f + 0.1f, 1e-5);
    EXPECT_EQ(host.countLogged("eye reference captured"), 2u);
}

TEST_F(Pose, DisableAndStopPutTheViewBack) {
    PoseSpec p;
    p.x = 0.1f;
    p.roll = 20;
    stream(p, 30);
    EXPECT_NEAR(head("phi"), -20, 1e-4);
    host.disable();
    expectView(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(host.enable(), 1);
    stream(p, 1);
    EXPECT_NEAR(head("phi"), -20, 1e-4);
    host.stop();
    expectView(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(host.offThreadCalls(), 0u);
}

}  // namespace
