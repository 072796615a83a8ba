// The real chain on a recorded face: capture from a file, dlib landmarks, pose
// solve, gate, pose sender and diagnostics.
#include "platform/camera/WebcamCapture.h"
#include "sys/dispatch/MainQueue.h"
#include "sys/dispatch/Uptime.h"
#include "platform/vision/DlibFaceRegions.h"
#include "tracking/TrackingPipeline.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>

using namespace jovra;

TEST(TrackingChain, TracksTheFaceOfARecordedClip) {
    auto main = std::make_shared<ManualMainQueue>();
    MainQueue::install(main);
    char dirName[] = "/tmp/jovra-chain-XXXXXX";
    const std::filesystem::path logs = ::mkdtemp(dirName);

    auto regions = std::make_shared<DlibFaceRegions>();
    ASSERT_TRUE(regions->waitForModel());
    auto sender = DesktopPoseSender::make(9, uptime, nullptr);  // never opened: nothing is sent
    auto diagnostics = Diagnostics::create(logs, std::time(nullptr), 60);
    ASSERT_TRUE(diagnostics);
    auto pipeline =
        std::make_shared<TrackingPipeline>(TrackingPipeline::Output::of(sender), diagnostics, regions, uptime);
    std::mutex mutex;
    std::vector<TrackingPipeline::Face> faces;
    pipeline->onSnapshot = [&](const TrackingPipeline::Snapshot& s) {
        std::lock_guard lock(mutex);
        if (faces.empty() || faces.back() != s.face) faces.push_back(s.face);
    };

    WebcamCapture::Options options;
    options.discoverCameras = false;
    options.pipeline = "filesrc location=\"" + std::string(JOVRA_FIXTURES_DIR) +
                       "/tracking/face-clip.webm\" ! decodebin ! videoconvert ! videoscale add-borders=true ! "
                       "video/x-raw,format=NV12,width=1280,height=720,pixel-aspect-ratio=1/1";
    auto capture = WebcamCapture::make(options);
    std::atomic<int> processed{0};
    capture->setOnFrame([&](const CameraFrame& frame) {
        pipeline->process(frame);
        ++processed;
    });
    bool ended = false;  // the clip plays at its own rate: a slow machine sees fewer of its frames
    capture->setOnEvent(
        [&](const CameraSource::Event& event) { ended = event.kind == CameraSource::Event::Kind::failed; });
    capture->start();
    EXPECT_TRUE(test::eventually([&] { return processed.load() >= 30 || ended; }, [&] { main->waitAndRun(0.05); }))
        << processed.load() << " frames";
    capture->shutdown();
    diagnostics->close();
    MainQueue::install(nullptr);

    {
        std::lock_guard lock(mutex);
        ASSERT_GE(faces.size(), 2u);
        EXPECT_EQ(faces[0], TrackingPipeline::Face::searching);
        EXPECT_EQ(faces[1], TrackingPipeline::Face::tracking);
    }
    EXPECT_TRUE(pipeline->latestAccepted());

    std::ifstream rows(diagnostics->framesPath());
    std::string line;
    int frames = 0, measured = 0, accepted = 0;
    std::getline(rows, line);
    EXPECT_EQ(line, Diagnostics::framesHeader);
    while (std::getline(rows, line)) {
        ++frames;
        measured += line.find(",1,") != std::string::npos;  // the measured column follows four numbers
        accepted += line.find(",accept,") != std::string::npos;
    }
    EXPECT_GE(frames, 25);
    EXPECT_GE(accepted, frames - 5);  // all but the two confirmation frames, with room
    EXPECT_GE(measured, accepted);
    std::filesystem::remove_all(logs);
}
