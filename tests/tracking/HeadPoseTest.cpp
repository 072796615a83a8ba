#include "tracking/HeadPose.h"

#include <gtest/gtest.h>

using namespace jovra;

namespace {
void expectPose(const HeadPose& p, const HeadPose& q, double tolerance = 1e-3) {
    EXPECT_NEAR(p.x, q.x, tolerance);
    EXPECT_NEAR(p.y, q.y, tolerance);
    EXPECT_NEAR(p.z, q.z, tolerance);
    EXPECT_NEAR(p.yaw, q.yaw, tolerance);
    EXPECT_NEAR(p.pitch, q.pitch, tolerance);
    EXPECT_NEAR(p.roll, q.roll, tolerance);
}
}  // namespace

TEST(HeadPose, StraightIntoTheCameraHasNoRotation) {
    HeadPoseSolver::Solution s;
    s.rotation = Mat3::diagonal(1, -1, -1);
    s.translation = {0.02, -0.01, 0.5};
    // The pivot is 12 cm behind and 3 cm below the model origin.
    expectPose(HeadPose::fromSolution(s), {-0.02f, -0.02f, -0.62f, 0, 0, 0}, 1e-6);
}

TEST(HeadPose, RelativeToNeutral) {
    const struct {
        HeadPose current, neutral, expected;
    } cases[] = {
        {{0, 0, 0, 30, 0, 0}, {0, 0, 0, 10, 0, 0}, {0, 0, 0, 20, 0, 0}},
        {{0.1f, 0.2f, -0.5f, 12, -7, 3}, {0.1f, 0.2f, -0.5f, 12, -7, 3}, {}},
        {{0, 0, 0, 0, 15, 0}, {0, 0, 0, 0, 5, 0}, {0, 0, 0, 0, 10, 0}},
        {{0, 0, 0, 0, 0, -20}, {0, 0, 0, 0, 0, 10}, {0, 0, 0, 0, 0, -30}},
        // Position is expressed in the neutral's turned frame: looking 90° to the
        // side, a step along the camera's x is a step along the head's z.
        {{1, 0, 0, 90, 0, 0}, {0, 0, 0, 90, 0, 0}, {0, 0, 1, 0, 0, 0}},
        {{0, 0.5f, 0, 0, 0, 90}, {0, 0, 0, 0, 0, 90}, {0.5f, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) expectPose(c.current.relative(c.neutral), c.expected);
}
