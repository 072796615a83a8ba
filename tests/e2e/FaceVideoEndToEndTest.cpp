// A recorded face end to end: the clip plays through the camera capture, the
// tracking pipeline shapes poses into the application's pose sender (its own
// 120 Hz output), and the plug-in hosted here moves the pilot's head view. The
// simulator runs on the wall clock, as the real one does: run faster than the
// pose stream, it would find every pose stale and fade the view back to the eye
// reference within 0.65 simulated seconds.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PluginFixture.h"
#include "link/DesktopPoseSender.h"
#include "platform/camera/WebcamCapture.h"
#include "sys/dispatch/MainQueue.h"
#include "sys/dispatch/Uptime.h"
#include "platform/vision/DlibFaceRegions.h"
#include "tracking/TrackingPipeline.h"
#include "tests/support/Eventually.h"

namespace jovra {
namespace {

class FaceVideoEndToEnd : public PluginFixture {
protected:
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>();
    std::shared_ptr<DesktopPoseSender> sender;
    std::shared_ptr<TrackingPipeline> pipeline;
    std::shared_ptr<WebcamCapture> capture;
    std::atomic<double> clipStart{0};  // when the clip's first frame came

    void SetUp() override {
        PluginFixture::SetUp();
        MainQueue::install(mainQueue);
    }

    void TearDown() override {
        if (capture) capture->shutdown();
        if (sender) {
            sender->stopOutput();
            sender->close();
        }
        MainQueue::install(nullptr);
        PluginFixture::TearDown();
    }

    // The application's tracking side as it wires it at launch, on the clip.
    void startTracking() {
        auto regions = std::make_shared<DlibFaceRegions>();
        ASSERT_TRUE(regions->waitForModel());
        sender = DesktopPoseSender::make(static_cast<std::uint16_t>(port), uptime, nullptr);
        ASSERT_TRUE(sender->open());
        pipeline = std::make_shared<TrackingPipeline>(TrackingPipeline::Output::of(sender), nullptr, regions, uptime);
        WebcamCapture::Options options;
        options.discoverCameras = false;
        options.pipeline = "filesrc location=\"" + std::string(JOVRA_FIXTURES_DIR) +
                           "/tracking/face-clip.webm\" ! decodebin ! videoconvert ! videoscale add-borders=true ! "
                           "video/x-raw,format=NV12,width=1280,height=720,pixel-aspect-ratio=1/1";
        capture = WebcamCapture::make(options);
        capture->setOnFrame([this, p = pipeline](const CameraFrame& frame) {
            if (clipStart == 0) clipStart = uptime();
            p->process(frame);
        });
        sender->startOutput();
        capture->start();
    }

    // One simulator frame of the time that really passed since the last one.
    void simulatorFrame(double& last) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        const double now = uptime();
        host.frame(static_cast<float>(std::clamp(now - last, 0.001, 0.1)));
        last = now;
        mainQueue->runPending();
    }
};

// Pearson correlation of two equally long series.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const double n = static_cast<double>(a.size());
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

TEST_F(FaceVideoEndToEnd, TrackedHeadMovesTheViewWithinTheClamps) {
    ASSERT_EQ(start(), 1);
    ASSERT_GT(port, 0);
    startTracking();
    ASSERT_FALSE(HasFatalFailure());

    // The clip plays for ten seconds from its first frame, which a new machine brings
    // only once GStreamer has scanned its plug-ins.
    double last = uptime();
    ASSERT_TRUE(test::eventually([&] { return clipStart > 0; }, [&] { simulatorFrame(last); }));
    const double clipEnd = clipStart + 9.5;

    // Center View once a face is tracked, as the user would.
    std::optional<TrackingPipeline::Accepted> neutral;
    while (!neutral && uptime() < clipEnd) {
        simulatorFrame(last);
        if (auto accepted = pipeline->latestAccepted(); accepted && uptime() - accepted->at <= 0.5) neutral = accepted;
    }
    ASSERT_TRUE(neutral) << "no face tracked in the clip";
    sender->centerView(neutral->pose);
    while (sender->link(uptime()) != DesktopPoseSender::Link::connected && uptime() < clipEnd) simulatorFrame(last);
    ASSERT_EQ(sender->link(uptime()), DesktopPoseSender::Link::connected);

    // Fly on while the clip plays: the pilot nods and turns a little in it. The
    // view must follow the tracked head with the plug-in's gains (psi 2.5 x yaw,
    // theta -2 x pitch, phi -roll) and never leave its clamps.
    std::vector<double> expected, viewed;
    float minThe = 0, maxThe = 0;
    const double end = std::min(uptime() + 7, clipEnd);
    while (uptime() < end) {
        simulatorFrame(last);
        const float offsets[] = {head("x") - eye("X"), head("y") - eye("Y"), head("z") - eye("Z")};
        for (float metres : offsets) EXPECT_LE(std::fabs(metres), 0.35f + 1e-5f);
        const float angles[] = {head("psi"), head("the"), head("phi")};
        for (float degrees : angles) EXPECT_LE(std::fabs(degrees), 80.0f + 1e-4f);
        minThe = std::min(minThe, angles[1]);
        maxThe = std::max(maxThe, angles[1]);
        const auto accepted = pipeline->latestAccepted();
        if (!accepted || last - accepted->at > 0.5) continue;  // the sender holds, then lets go
        const HeadPose r = accepted->pose.relative(neutral->pose);
        const double gains[] = {2.5 * r.yaw, -2.0 * r.pitch, -r.roll};
        for (int i = 0; i < 3; ++i) {
            expected.push_back(gains[i]);
            viewed.push_back(angles[i]);
        }
    }
    EXPECT_EQ(sender->link(uptime()), DesktopPoseSender::Link::connected);
    ASSERT_GT(expected.size(), 300u);
    const double r = correlation(expected, viewed);
    std::printf("view pitch %.1f...%.1f deg, correlation with the tracked head %.3f over %zu samples\n", minThe, maxThe,
                r, expected.size() / 3);
    EXPECT_GT(maxThe - minThe, 4.0f);
    EXPECT_GT(r, 0.8);
}

}  // namespace
}  // namespace jovra
