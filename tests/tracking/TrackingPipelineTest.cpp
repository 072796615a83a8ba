#include "tracking/TrackingPipeline.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace jovra;
using Face = TrackingPipeline::Face;

namespace {

constexpr double kF = 640.0 / 0.7002075382097097;

// Shows a face at a given head yaw, or no face; the regions are built so that the
// detector reduces them to the exact projections of the face model.
class ScriptedFace : public FaceRegions {
public:
    std::optional<double> yaw = 0.0;
    double confidence = 0.9;
    int solvesFromScratch = 0;
    int refinds = 0;
    std::optional<std::string> why;

    void refind() override { ++refinds; }
    std::optional<std::string> unavailable() const override { return why; }

    std::vector<FaceBox> findFaces(const GrayImage&) override {
        if (!yaw) return {};
        return {{400, 200, 300, 300}};
    }
    std::optional<FaceRegionPoints> regions(const GrayImage&, const FaceBox&) override {
        const double a = *yaw * M_PI / 180;
        // Model to camera: yaw about the vertical axis, then the y/z flip, 0.6 m away.
        auto project = [&](const Vec3& m) {
            const Vec3 c{std::cos(a) * m.x + std::sin(a) * m.z, -m.y, -(-std::sin(a) * m.x + std::cos(a) * m.z) + 0.6};
            return ImagePoint{kF * c.x / c.z + 640, kF * c.y / c.z + 360};
        };
        const auto& model = HeadPoseSolver::faceModel;
        auto region = [&](int outer, int inner) {
            const ImagePoint o = project(model[outer]), i = project(model[inner]);
            const ImagePoint mid{(o.x + i.x) / 2, (o.y + i.y) / 2};
            return std::vector<ImagePoint>{o, {mid.x, mid.y - 2}, i, {mid.x, mid.y + 2}};
        };
        FaceRegionPoints r;
        r.rightEye = region(0, 1);
        r.leftEye = region(3, 2);
        r.noseCrest = {project(model[4])};
        r.nose = {project(model[5])};
        r.outerLips = region(6, 7);
        r.confidence = float(confidence);
        return r;
    }
};

struct Submitted {
    HeadPose pose;
    bool tracked;
    double at;
};

struct Rig {
    std::shared_ptr<ScriptedFace> face = std::make_shared<ScriptedFace>();
    double now = 100.0;
    std::vector<Submitted> submitted;
    std::vector<TrackingPipeline::Snapshot> snapshots;
    std::vector<double> snapshotTimes;
    std::shared_ptr<TrackingPipeline> pipeline;

    Rig() {
        TrackingPipeline::Output output;
        output.submit = [this](const HeadPose& pose, bool tracked, double at) {
            submitted.push_back({pose, tracked, at});
            return std::optional<PosePacket::Fields>();
        };
        output.link = [](double) { return DesktopPoseSender::Link::waiting; };
        output.endToEndMs = [] { return std::optional<double>(); };
        output.blend = [] { return std::optional<float>(); };
        pipeline = std::make_shared<TrackingPipeline>(output, nullptr, face, [this] { return now; });
        pipeline->onSnapshot = [this](const TrackingPipeline::Snapshot& s) {
            snapshots.push_back(s);
            snapshotTimes.push_back(now);
        };
    }
    void frame(double dt = 1.0 / 30) { frameAt(now + dt); }
    void frameAt(double t) {
        now = t;
        pipeline->process({GrayImage{nullptr, 1280, 720, 1280}, now});
    }
};

}  // namespace

TEST(TrackingPipeline, FaceStateRunsSearchingTrackingLost) {
    Rig rig;
    rig.frame(0.2);
    rig.frame(0.2);
    EXPECT_EQ(rig.snapshots.back().face, Face::searching);
    EXPECT_EQ(rig.snapshots.back().link, DesktopPoseSender::Link::waiting);
    rig.frame(0.2);  // the third consistent sample is the first accepted
    EXPECT_EQ(rig.snapshots.back().face, Face::tracking);
    EXPECT_GT(rig.snapshots.back().confidence, 0.85f);
    ASSERT_TRUE(rig.pipeline->latestAccepted());
    EXPECT_EQ(rig.pipeline->latestAccepted()->at, rig.now);

    rig.face->yaw.reset();
    rig.frame(0.3);
    EXPECT_EQ(rig.snapshots.back().face, Face::tracking);
    EXPECT_EQ(rig.snapshots.back().confidence, 0.0f);
    rig.frame(0.31);  // 0.61 s since the last accepted frame
    EXPECT_EQ(rig.snapshots.back().face, Face::lost);

    rig.pipeline->resetNow();
    rig.frame(0.2);
    EXPECT_EQ(rig.snapshots.back().face, Face::lost);  // never back to searching
    EXPECT_FALSE(rig.pipeline->latestAccepted());
}

TEST(TrackingPipeline, RejectedFramesSubmitTheLastAcceptedPoseUntracked) {
    Rig rig;
    rig.frame();
    EXPECT_FALSE(rig.submitted.back().tracked);
    EXPECT_EQ(rig.submitted.back().pose, HeadPose{});  // nothing accepted yet
    rig.frame();
    rig.frame();
    ASSERT_TRUE(rig.submitted.back().tracked);
    const HeadPose accepted = rig.submitted.back().pose;
    EXPECT_LT(accepted.z, -0.5f);

    rig.face->yaw = 40.0;  // a jump: rejected
    rig.frame();
    EXPECT_FALSE(rig.submitted.back().tracked);
    EXPECT_EQ(rig.submitted.back().pose, accepted);
    EXPECT_EQ(rig.submitted.back().at, rig.now);

    rig.face->yaw = 0.0;
    rig.face->confidence = 0.1;  // a good fit with a poor landmark confidence
    rig.frame(0.1);
    EXPECT_FALSE(rig.submitted.back().tracked);
    EXPECT_EQ(rig.snapshots.back().confidence, 0.0f);
}

TEST(TrackingPipeline, FrameRateOverTheLastSecond) {
    Rig rig;
    rig.frameAt(256);
    EXPECT_EQ(rig.snapshots.back().framesPerSecond, 0.0);  // one frame: no rate yet
    // 31 frames spanning 1.0 s: 30 per second. Snapshots come at most every 0.1 s;
    // from 256 s on the rounding of the frame times lets the last frame publish.
    for (int i = 1; i <= 30; ++i) rig.frameAt(256 + i / 30.0);
    ASSERT_EQ(rig.snapshotTimes.back(), 257.0);
    EXPECT_DOUBLE_EQ(rig.snapshots.back().framesPerSecond, 30.0);
    EXPECT_LE(rig.snapshots.size(), 11u);
    for (std::size_t i = 1; i < rig.snapshotTimes.size(); ++i)
        EXPECT_GE(rig.snapshotTimes[i] - rig.snapshotTimes[i - 1], 0.1 - 1e-9);
    // Frames older than a second leave the window.
    rig.frameAt(258.5);
    EXPECT_EQ(rig.snapshots.back().framesPerSecond, 0.0);
}

TEST(TrackingPipeline, WhenFramesStopTheRateFallsToZeroAndTheFaceGoesLost) {
    Rig rig;
    for (int i = 0; i < 30; ++i) rig.frame();
    ASSERT_EQ(rig.snapshots.back().face, Face::tracking);
    ASSERT_GT(rig.snapshots.back().framesPerSecond, 25.0);
    const double lastFrame = rig.now;

    rig.now = lastFrame + 0.3;  // a gap a slow camera may have: nothing changes
    rig.pipeline->checkFrames();
    const std::size_t published = rig.snapshots.size();
    rig.pipeline->checkFrames();
    EXPECT_EQ(rig.snapshots.size(), published);

    rig.now = lastFrame + 0.7;  // the last accepted pose is past its hold
    rig.pipeline->checkFrames();
    ASSERT_EQ(rig.snapshots.size(), published + 1);
    EXPECT_EQ(rig.snapshots.back().face, Face::lost);
    EXPECT_GT(rig.snapshots.back().framesPerSecond, 0.0);  // the frames of the last second
    EXPECT_LT(rig.snapshots.back().framesPerSecond, 15.0);

    rig.now = lastFrame + 1.7;
    rig.pipeline->checkFrames();
    EXPECT_EQ(rig.snapshots.back().face, Face::lost);
    EXPECT_EQ(rig.snapshots.back().framesPerSecond, 0.0);
    const std::size_t stopped = rig.snapshots.size();
    rig.now += 5;
    rig.pipeline->checkFrames();  // nothing more to say
    EXPECT_EQ(rig.snapshots.size(), stopped);

    // Frames again: the pipeline carries on by its usual rules.
    for (int i = 0; i < 5; ++i) rig.frame();
    EXPECT_EQ(rig.snapshots.back().face, Face::tracking);
    EXPECT_GT(rig.snapshots.back().framesPerSecond, 0.0);
}

TEST(TrackingPipeline, AFrameWithoutAFaceDropsTheWarmStart) {
    // After a frame without a face the solver starts over, so the poses that follow
    // are bit for bit those of a pipeline that never saw the earlier face.
    Rig warm, cold;
    for (int i = 0; i < 3; ++i) warm.frame();
    warm.face->yaw.reset();
    warm.frame();
    warm.face->yaw = 20.0;
    cold.face->yaw = 20.0;
    warm.frame(0.4);
    cold.frame(0.4);
    for (int i = 0; i < 2; ++i) {
        warm.frame();
        cold.frame();
    }
    ASSERT_TRUE(warm.submitted.back().tracked);
    ASSERT_TRUE(cold.submitted.back().tracked);
    EXPECT_EQ(warm.submitted.back().pose, cold.submitted.back().pose);
    EXPECT_NEAR(std::fabs(warm.submitted.back().pose.yaw), 20.0f, 1e-3);
}

TEST(TrackingPipeline, ARejectedFitIsSearchedAfreshAndAMissingModelIsReported) {
    Rig rig;
    for (int i = 0; i < 3; ++i) rig.frame(0.2);
    EXPECT_EQ(rig.face->refinds, 0);  // good fits are followed
    rig.face->confidence = 0.1;       // under the gate's minimum: a rejected fit
    rig.frame(0.2);
    EXPECT_EQ(rig.face->refinds, 1);
    EXPECT_FALSE(rig.snapshots.back().unavailable);

    rig.face->why = "The face landmark model is missing.";
    rig.frame(0.2);
    EXPECT_EQ(rig.snapshots.back().unavailable, rig.face->why);
    EXPECT_EQ(rig.pipeline->unavailable(), rig.face->why);
}
