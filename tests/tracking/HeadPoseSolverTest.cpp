#include "tracking/HeadPose.h"
#include "tracking/HeadPoseSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace jovra;

namespace {

constexpr double kF = 640.0 / 0.7002075382097097, kCx = 640, kCy = 360;

Mat3 poseRotation(double yaw, double pitch, double roll) {
    const double d = M_PI / 180;
    const double cy = std::cos(yaw * d), sy = std::sin(yaw * d), cp = std::cos(pitch * d), sp = std::sin(pitch * d),
                 cr = std::cos(roll * d), sr = std::sin(roll * d);
    Mat3 ry, rx, rz;
    ry.c[0] = {cy, 0, -sy};
    ry.c[2] = {sy, 0, cy};
    rx.c[1] = {0, cp, sp};
    rx.c[2] = {0, -sp, cp};
    rz.c[0] = {cr, sr, 0};
    rz.c[1] = {-sr, cr, 0};
    return ry * rx * rz;
}

// The model's rotation and translation for a head pose whose pivot sits at `pivot`
// (camera convention), inverting HeadPose::fromSolution.
HeadPoseSolver::Solution truth(double yaw, double pitch, double roll, Vec3 pivot) {
    HeadPoseSolver::Solution s;
    s.rotation = poseRotation(yaw, pitch, roll) * Mat3::diagonal(1, -1, -1);
    s.translation = -pivot - s.rotation * HeadPoseSolver::headPivot;
    return s;
}

std::vector<ImagePoint> project(const HeadPoseSolver::Solution& s, double noise = 0, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    std::vector<ImagePoint> points;
    for (const Vec3& x : HeadPoseSolver::faceModel) {
        const Vec3 c = s.rotation * x + s.translation;
        points.push_back({kF * c.x / c.z + kCx + jitter(random), kF * c.y / c.z + kCy + jitter(random)});
    }
    return points;
}

struct PoseCase {
    double yaw, pitch, roll, distance, x, y;
};

}  // namespace

TEST(HeadPoseSolver, RecoversKnownPosesFromACold) {
    const PoseCase cases[] = {
        {0, 0, 0, 0.6, 0, 0},          {40, 0, 0, 0.6, 0.05, 0},      {-40, 0, 0, 0.6, -0.05, 0.02},
        {0, 25, 0, 0.5, 0, -0.03},     {0, -25, 0, 0.8, 0, 0.05},     {0, 0, 30, 0.3, 0, 0},
        {0, 0, -30, 1.5, 0.1, 0},      {35, -20, 25, 0.7, -0.1, 0.1}, {-30, 20, -25, 1.2, 0.05, -0.05},
        {20, 10, -10, 0.3, 0.02, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch << " roll " << c.roll << " at "
                                        << c.distance << " m");
        const auto expected = truth(c.yaw, c.pitch, c.roll, {c.x, c.y, -c.distance});
        for (double noise : {0.0, 0.5}) {
            HeadPoseSolver solver;
            const auto solution = solver.solve(project(expected, noise, 7), kF, kCx, kCy);
            ASSERT_TRUE(solution.has_value());
            const HeadPose pose = HeadPose::fromSolution(*solution);
            // Exact points must be matched exactly; half-pixel noise costs a few
            // degrees at 1.5 m, where the eyes are 55 px apart.
            const double angle = noise == 0 ? 0.01 : (c.distance > 1 ? 6.0 : 3.0);
            const double metres = noise == 0 ? 1e-4 : 0.05 * c.distance;
            EXPECT_NEAR(pose.yaw, c.yaw, angle);
            EXPECT_NEAR(pose.pitch, c.pitch, angle);
            EXPECT_NEAR(pose.roll, c.roll, angle);
            EXPECT_NEAR(pose.x, c.x, metres);
            EXPECT_NEAR(pose.y, c.y, metres);
            EXPECT_NEAR(pose.z, -c.distance, metres);
            if (noise == 0) {
                EXPECT_LT(solution->error, 1e-4);
            }
        }
    }
}

TEST(HeadPoseSolver, WarmStartFollowsMotionAndSurvivesMalformedInput) {
    HeadPoseSolver solver;
    EXPECT_FALSE(solver.hasWarmStart());
    for (int i = 0; i <= 10; ++i) {
        const auto points = project(truth(3.0 * i, -1.0 * i, 0.5 * i, {0.01 * i, 0, -0.6}));
        const auto solution = solver.solve(points, kF, kCx, kCy);
        ASSERT_TRUE(solution.has_value());
        EXPECT_NEAR(HeadPose::fromSolution(*solution).yaw, 3.0 * i, 0.01);
        EXPECT_TRUE(solver.hasWarmStart());
    }
    // A malformed point set is not a solve: the warm start survives it.
    auto points = project(truth(0, 0, 0, {0, 0, -0.6}));
    points[2].x = NAN;
    EXPECT_FALSE(solver.solve(points, kF, kCx, kCy));
    EXPECT_FALSE(solver.solve(std::vector<ImagePoint>(7), kF, kCx, kCy));
    EXPECT_TRUE(solver.hasWarmStart());
}

TEST(HeadPoseSolver, RejectsAFaceAtTheCamera) {
    // The model origin 4 cm in front of the lens: a real fit, but no usable head.
    HeadPoseSolver::Solution close;
    close.rotation = Mat3::diagonal(1, -1, -1);
    close.translation = {0, 0, 0.04};
    HeadPoseSolver solver;
    EXPECT_FALSE(solver.solve(project(close), kF, kCx, kCy));
    EXPECT_FALSE(solver.hasWarmStart());
    close.translation = {0, 0, 0.06};
    EXPECT_TRUE(solver.solve(project(close), kF, kCx, kCy));
    EXPECT_TRUE(solver.hasWarmStart());
    // Moving closer from there: neither the warm nor a fresh fit is usable, and
    // the warm start is dropped with the failed solve.
    close.translation = {0, 0, 0.04};
    EXPECT_FALSE(solver.solve(project(close), kF, kCx, kCy));
    EXPECT_FALSE(solver.hasWarmStart());
}

TEST(HeadPoseSolver, ReinitialisesOnlyWhenTheWarmFitIsPoor) {
    const double span = 100;
    auto withError = [](double e) {
        HeadPoseSolver::Solution s;
        s.error = e;
        return std::optional<HeadPoseSolver::Solution>(s);
    };
    struct Case {
        std::optional<double> warm, fresh;
        double eyeSpan;
        bool freshAsked;
        std::optional<double> chosen;
    };
    const Case cases[] = {
        {4.0, 1.0, span, false, 4.0},          // 0.04 span: kept without a fresh fit
        {6.0, 1.0, span, true, 1.0},           // 0.06 span: the better fresh fit wins
        {6.0, 7.0, span, true, 6.0},           // ... unless it is worse
        {6.0, 6.0, span, true, 6.0},           // a tie keeps the warm one
        {6.0, std::nullopt, span, true, 6.0},  // a failed fresh fit keeps the warm one
        {std::nullopt, 2.0, span, true, 2.0},  // no warm start
        {std::nullopt, std::nullopt, span, true, std::nullopt},
        {0.05, 0.01, 0.5, false, 0.05},  // a span under 1 px counts as 1
        {0.06, 0.01, 0.5, true, 0.01},
    };
    for (const auto& c : cases) {
        bool asked = false;
        const auto chosen = HeadPoseSolver::choose(c.warm ? withError(*c.warm) : std::nullopt, c.eyeSpan, [&] {
            asked = true;
            return c.fresh ? withError(*c.fresh) : std::nullopt;
        });
        EXPECT_EQ(asked, c.freshAsked);
        ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
        if (chosen) {
            EXPECT_EQ(chosen->error, *c.chosen);
        }
    }
}
