// Shaping of the pose stream: hold rules, filters, glide, dead bands, speed limit,
// lean fade, tracked flag and sequence, driven with exact times.
#include "SenderFixture.h"

#include <cmath>

using namespace jovra;

TEST_F(SenderTest, NothingIsShapedOrSentBeforeCenterView) {
    EXPECT_FALSE(sender->submit(pose(5), true, 100.0));
    EXPECT_FALSE(tickAt(100.01));
    EXPECT_EQ(sender->sequence(), 0u);

    sender->centerView(pose(0));
    ASSERT_TRUE(sender->submit(pose(5), true, 100.02));
    const auto sent = tickAt(100.03);
    ASSERT_TRUE(sent);
    // The first datagram to arrive is this one: nothing went out before.
    const auto expected = PosePacket::encode(*sent);
    EXPECT_EQ(plugin.next(), std::vector<std::uint8_t>(expected.begin(), expected.end()));
    EXPECT_EQ(sent->sequence, 1u);
}

TEST_F(SenderTest, FaceLossAndEdgeHolds) {
    struct Case {
        const char* what;
        HeadPose lastTracked;
        double gap;
        bool havePose;
    };
    const Case cases[] = {
        {"held 0.59 s", pose(5), 0.59, true},
        {"hold ends at 0.6 s", pose(5), 0.6, false},
        {"edge yaw -25 held 1.99 s", pose(-25), 1.99, true},
        {"edge held until 2.0 s", pose(-25), 2.0, false},
        {"edge pitch 20", pose(0, 20), 1.5, true},
        {"yaw 24.9 is not the edge", pose(24.9f), 1.5, false},
    };
    for (const auto& c : cases) {
        sender->centerView(pose(0));  // also clears the holds
        // From time 0, so that the gaps are exact.
        ASSERT_TRUE(sender->submit(c.lastTracked, true, 0.0));
        const auto shaped = sender->submit(pose(0), false, c.gap);
        ASSERT_TRUE(shaped) << c.what;
        EXPECT_EQ(shaped->tracked, c.havePose) << c.what;
        if (c.havePose) {  // the held pose, unchanged by the filters
            EXPECT_NEAR(shaped->yaw, c.lastTracked.yaw, 1e-4) << c.what;
        }
    }

    // A tracked pose inside the range clears an earlier edge.
    sender->centerView(pose(0));
    sender->submit(pose(30), true, 300.0);
    sender->submit(pose(24.9f), true, 300.1);
    EXPECT_FALSE(sender->submit(pose(0), false, 301.0)->tracked);
}

TEST_F(SenderTest, APoseAfterAGapRestartsAndIsSentAsIs) {
    sender->centerView(pose(0));
    sender->submit(pose(0), true, 100.0);
    tickAt(100.0);
    tickAt(100.05);
    ASSERT_FALSE(sender->submit(pose(0), false, 101.0)->tracked);  // no pose any more

    // New pose: filters restart at its value, the glide starts there, and the
    // next tick jumps to it with neither dead band nor speed limit.
    const auto shaped = sender->submit(pose(10, 0, 0, 0.2f), true, 101.1);
    EXPECT_EQ(shaped->yaw, 10.0f);
    EXPECT_EQ(shaped->x, 0.2f);
    const auto sent = tickAt(101.1 + 1.0 / 120);
    EXPECT_EQ(sent->yaw, 10.0f);
    EXPECT_EQ(sent->x, 0.2f);
}

TEST_F(SenderTest, FrameIntervalMovesATenthOfTheClampedGap) {
    sender->centerView(pose(0));
    const double before = sender->frameInterval();
    sender->submit(pose(0), true, 100.0);
    sender->submit(pose(0), true, 100.2);  // 0.2 s gap counts as 1/15 s
    EXPECT_DOUBLE_EQ(sender->frameInterval(), before + (1.0 / 15 - before) * 0.1);
    sender->submit(pose(0), true, 100.201);  // 1 ms counts as 1/60 s
    const double mid = before + (1.0 / 15 - before) * 0.1;
    EXPECT_DOUBLE_EQ(sender->frameInterval(), mid + (1.0 / 60 - mid) * 0.1);
}

TEST_F(SenderTest, RotationDeadBand) {
    sender->centerView(pose(0));
    sender->submit(pose(0), true, 100.0);
    const float start = tickAt(100.0)->yaw;

    // A small step stays inside the 0.15 degree band: the output does not move.
    auto target = sender->submit(pose(0.1f), true, 100.1);
    ASSERT_LT(target->yaw - start, 0.15f);
    EXPECT_EQ(tickAt(100.2)->yaw, start);

    // A larger step is followed to 0.15 degrees behind the target.
    target = sender->submit(pose(1), true, 100.3);
    ASSERT_GT(target->yaw, 0.5f);
    EXPECT_NEAR(tickAt(100.4)->yaw, target->yaw - 0.15f, 1e-5);
}

TEST_F(SenderTest, TranslationSpeedLimit) {
    sender->centerView(pose(0));
    sender->submit(pose(0), true, 100.0);
    double t = 100.0;
    const float start = tickAt(t)->x;
    t = 100.0 + 1.0 / 30;
    const float target = sender->submit(pose(0, 0, 0, 0.2f), true, t)->x;
    ASSERT_GT(target, 0.02f);
    float last = tickAt(t)->x;  // the glide starts here
    EXPECT_EQ(last, start);
    for (int i = 0; i < 60; ++i) {
        t += 1.0 / 120;
        const float x = tickAt(t)->x;
        if (i < 3) {  // far behind: exactly the limit per tick
            EXPECT_NEAR(x - last, 0.5 / 120, 1e-6) << i;
        }
        EXPECT_LE(x - last, 0.5 / 120 + 1e-6) << i;
        last = x;
    }
    EXPECT_NEAR(last, target - 0.0005, 1e-6);  // arrives, a dead band behind
}

TEST_F(SenderTest, LeanFadesOverHalfASecondAndResetSetsItAtOnce) {
    sender->centerView(pose(0));
    sender->submit(pose(0, 0, 0, 0.1f), true, 100.0);
    double t = 100.0;
    tickAt(t);
    sender->setTranslationOn(false);
    for (int i = 0; i < 30; ++i) tickAt(t += 1.0 / 120);
    EXPECT_NEAR(sender->translationWeight(), 1.0 - 2.0 * 30 / 120, 1e-9);
    for (int i = 0; i < 30; ++i) tickAt(t += 1.0 / 120);
    EXPECT_EQ(sender->translationWeight(), 0.0);
    EXPECT_EQ(tickAt(t += 1.0 / 120)->x, 0.0f);

    sender->setTranslationOn(true);
    sender->centerView(pose(0));
    EXPECT_EQ(sender->translationWeight(), 1.0);
    sender->setTranslationOn(false);
    sender->centerView(pose(0));
    EXPECT_EQ(sender->translationWeight(), 0.0);
}

TEST_F(SenderTest, TrackedFlagNeedsASubmitWithinAQuarterSecond) {
    sender->centerView(pose(0));
    sender->submit(pose(3), true, 100.0);
    EXPECT_TRUE(tickAt(100.25)->tracked);
    EXPECT_FALSE(tickAt(100.26)->tracked);

    sender->setPaused(true);  // paused frames count as tracked, at the neutral pose
    const auto paused = sender->submit(pose(3), false, 101.0);
    EXPECT_TRUE(paused->tracked);
    EXPECT_TRUE(tickAt(101.01)->tracked);
}

TEST_F(SenderTest, SequenceSurvivesResetAndWraps) {
    sender->centerView(pose(0));
    sender->submit(pose(0), true, 100.0);
    EXPECT_EQ(tickAt(100.0)->sequence, 1u);
    EXPECT_EQ(tickAt(100.01)->sequence, 2u);
    sender->resetOutput();
    EXPECT_FALSE(tickAt(100.02));
    sender->centerView(pose(0));
    sender->submit(pose(0), true, 100.03);
    EXPECT_EQ(tickAt(100.03)->sequence, 3u);

    sender->setSequenceForTesting(0xFFFFFFFFu);
    EXPECT_EQ(tickAt(100.04)->sequence, 0u);
    EXPECT_EQ(tickAt(100.05)->sequence, 1u);
}

TEST_F(SenderTest, SensitivityScalesRotationOnly) {
    sender->setSensitivity(2.0f);
    sender->centerView(pose(0));
    const auto shaped = sender->submit(pose(10, -4, 1, 0.1f, 0.02f, -0.3f), true, 100.0);
    EXPECT_NEAR(shaped->yaw, 20.0f, 1e-4);
    EXPECT_NEAR(shaped->pitch, -8.0f, 1e-4);
    EXPECT_NEAR(shaped->roll, 2.0f, 1e-4);
    EXPECT_NEAR(shaped->x, 0.1f, 1e-6);
    EXPECT_NEAR(shaped->y, 0.02f, 1e-6);
    EXPECT_NEAR(shaped->z, -0.3f, 1e-6);
}

TEST(OneEuroFilter, FirstValuePassesAndTimeMustAdvance) {
    OneEuroFilter filter(0.8, 0.01, 1.0);
    EXPECT_EQ(filter.filter(5.0, 1.0), 5.0);
    const double smoothed = filter.filter(6.0, 1.0 + 1.0 / 30);
    EXPECT_GT(smoothed, 5.0);
    EXPECT_LT(smoothed, 6.0);
    EXPECT_EQ(filter.filter(9.0, 1.0), 9.0);  // time went back: passes, speed restarts
    EXPECT_EQ(filter.derivative, 0.0);
}

TEST(Glide, PositionIsClampedAndANaNCountsAsTheEnd) {
    DesktopPoseSender::Glide glide;
    glide.from.rotation = {0, 0, 0};
    glide.to.rotation = {10, -10, 4};
    glide.start = 1.0;
    glide.duration = 0.1;
    EXPECT_EQ(glide.position(0.5).rotation[0], 0.0);
    EXPECT_NEAR(glide.position(1.05).rotation[1], -5.0, 1e-9);
    EXPECT_EQ(glide.position(2.0).rotation[2], 4.0);
    glide.duration = 0;
    EXPECT_EQ(glide.position(1.0).rotation[0], 10.0);  // 0/0
}
