#include "platform/camera/WebcamCapture.h"

#include "sys/dispatch/MainQueue.h"
#include "sys/dispatch/Uptime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

using namespace jovra;
using Kind = CameraSource::Event::Kind;

namespace {

const std::string kTestSource =
    "videotestsrc is-live=true pattern=ball ! video/x-raw,width=1280,height=720,framerate=30/1 ! videoconvert ! "
    "video/x-raw,format=NV12,width=1280,height=720";

class WebcamCaptureTest : public testing::Test {
protected:
    void SetUp() override { MainQueue::install(main); }
    void TearDown() override { MainQueue::install(nullptr); }

    std::shared_ptr<WebcamCapture> make(std::optional<std::string> pipeline) {
        WebcamCapture::Options options;
        options.pipeline = std::move(pipeline);
        options.discoverCameras = false;
        auto capture = WebcamCapture::make(options);
        capture->setOnEvent([this](const CameraSource::Event& e) { events.push_back(e); });
        return capture;
    }

    // Runs the main queue until `count` events arrived or a few seconds passed.
    void waitForEvents(std::size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (events.size() < count && std::chrono::steady_clock::now() < end) main->waitAndRun(0.05);
    }

    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    std::vector<CameraSource::Event> events;
};

}  // namespace

TEST_F(WebcamCaptureTest, DeliversFramesAtTheSourceRateWithoutABacklog) {
    auto capture = make(kTestSource);
    WebcamCapture* raw = capture.get();
    std::mutex mutex;
    std::vector<double> times, ages;
    std::atomic<bool> slow{false};
    capture->setOnFrame([&](const CameraFrame& frame) {
        EXPECT_TRUE(raw->videoQueue().isCurrent());
        EXPECT_EQ(frame.luma.width, 1280);
        EXPECT_EQ(frame.luma.height, 720);
        EXPECT_GE(frame.luma.stride, 1280);
        {
            std::lock_guard lock(mutex);
            times.push_back(frame.presentationTime);
            ages.push_back(uptime() - frame.presentationTime);
        }
        if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    capture->start();
    waitForEvents(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (CameraSource::Event{Kind::running, kTestSource}));

    // Wait for a handful of frames rather than a fixed time: a busy machine starts slowly.
    std::size_t fast = 0;
    for (int waited = 0; waited < 100; ++waited) {
        {
            std::lock_guard lock(mutex);
            fast = times.size();
        }
        if (fast >= 15) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    {
        std::lock_guard lock(mutex);
        fast = times.size();
        ASSERT_GE(fast, 15u);
        for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]);
    }
    // Ten times slower processing than the camera: frames are dropped, never queued,
    // so each handled frame is at most about one processing time old.
    slow = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    capture->shutdown();
    std::lock_guard lock(mutex);
    const std::size_t handledSlowly = times.size() - fast;
    EXPECT_LE(handledSlowly, 17u);
    // A queue would make ages grow past a second here; dropping keeps them near one processing time.
    for (std::size_t i = fast + 2; i < ages.size(); ++i) EXPECT_LT(ages[i], 1.0) << i;
}

TEST_F(WebcamCaptureTest, ReportsAMissingCameraAndFailedStarts) {
    auto none = make(std::nullopt);
    none->start();
    waitForEvents(1);
    auto broken = make("no_such_element_here ! video/x-raw");
    broken->start();
    waitForEvents(2);
    auto missing = make(
        "filesrc location=/nonexistent/video.webm ! decodebin ! videoconvert ! videoscale ! "
        "video/x-raw,format=NV12,width=1280,height=720");
    missing->start();
    waitForEvents(3);
    EXPECT_EQ(events, (std::vector<CameraSource::Event>{{Kind::noCamera, ""},
                                                        {Kind::failed, "The camera could not be opened."},
                                                        {Kind::failed, "The camera did not start."}}));
}

TEST_F(WebcamCaptureTest, RestartsOnceAfterAnErrorThenFails) {
    // A file that is no video: every start ends in a stream error.
    char name[] = "/tmp/jovra-not-video-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    std::string junk(4096, 'x');
    ASSERT_EQ(::write(fd, junk.data(), junk.size()), ssize_t(junk.size()));
    ::close(fd);
    auto capture = make(std::string("filesrc location=") + name +
                        " ! decodebin ! videoconvert ! videoscale ! video/x-raw,format=NV12,width=1280,height=720");
    capture->start();
    waitForEvents(2);
    // Give a third event the chance to appear, which it must not.
    for (int i = 0; i < 10; ++i) main->waitAndRun(0.02);
    capture->shutdown();
    ::unlink(name);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::running);
    EXPECT_EQ(events[1].kind, Kind::failed);
    EXPECT_FALSE(events[1].text.empty());
}

TEST_F(WebcamCaptureTest, ShutdownWaitsForTheFrameInHand) {
    auto capture = make(kTestSource);
    std::atomic<bool> inside{false}, entered{false};
    capture->setOnFrame([&](const CameraFrame&) {
        inside = true;
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        inside = false;
    });
    capture->start();
    for (int i = 0; i < 500 && !entered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(entered);
    capture->shutdown();
    EXPECT_FALSE(inside);
    // Stopped: no frame comes any more.
    entered = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(entered);
}
