// The whole per-frame chain as the application runs it: capture (a video file in
// place of the camera, played at its own rate) -> landmarks -> solve -> gate ->
// pose sender, on the video queue.
//
//   build/bench/tracking_chain [video] [seconds]
//
// Prints the processed frame rate, per-frame processing time (median, p99), the
// camera-to-submit latency (frame age at processing start + processing time), the
// frames that were waiting behind another one, the process's CPU use, and the
// time from the capture's start (Start Tracking; the model loaded beforehand, as
// the application loads it at launch) to the first pose the gate accepts.
#include "link/DesktopPoseSender.h"
#include "platform/camera/WebcamCapture.h"
#include "sys/dispatch/MainQueue.h"
#include "sys/dispatch/Uptime.h"
#include "platform/vision/DlibFaceRegions.h"
#include "tracking/TrackingPipeline.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

using namespace jovra;

namespace {

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string video = argc > 1 ? argv[1] : std::string(JOVRA_FIXTURES_DIR) + "/tracking/face-clip.webm";
    const double seconds = argc > 2 ? std::stod(argv[2]) : 9.0;

    auto main = std::make_shared<ManualMainQueue>();
    MainQueue::install(main);
    auto regions = std::make_shared<DlibFaceRegions>();
    if (!regions->waitForModel()) {
        std::fprintf(stderr, "model did not load\n");
        return 1;
    }
    // The sender shapes every submitted pose; its socket stays closed, so nothing
    // reaches a simulator that may be running here.
    auto sender = DesktopPoseSender::make(49707, uptime, nullptr);
    sender->centerView(HeadPose{});
    auto pipeline = std::make_shared<TrackingPipeline>(TrackingPipeline::Output::of(sender), nullptr, regions, uptime);

    WebcamCapture::Options options;
    options.discoverCameras = false;
    options.pipeline = "filesrc location=\"" + video +
                       "\" ! decodebin ! videoconvert ! videoscale add-borders=true ! "
                       "video/x-raw,format=NV12,width=1280,height=720,pixel-aspect-ratio=1/1";
    auto capture = WebcamCapture::make(options);
    std::mutex mutex;
    std::vector<double> processing, latency, ages;
    double lastEnd = 0, startedAt = 0, firstAccepted = -1;
    int queuedBehind = 0;
    capture->setOnFrame([&](const CameraFrame& frame) {
        const double start = uptime();
        pipeline->process(frame);
        const double end = uptime();
        std::lock_guard lock(mutex);
        processing.push_back((end - start) * 1000);
        latency.push_back((end - frame.presentationTime) * 1000);
        // A frame taken before the previous one finished waited behind it.
        if (frame.presentationTime < lastEnd - 0.001) ++queuedBehind;
        lastEnd = end;
        if (firstAccepted < 0 && pipeline->latestAccepted()) firstAccepted = end - startedAt;
    });

    const double cpu0 = cpuSeconds(), wall0 = uptime();
    {
        std::lock_guard lock(mutex);
        startedAt = uptime();
    }
    capture->start();
    while (uptime() < wall0 + seconds) main->waitAndRun(0.05);
    capture->shutdown();
    const double cpu = cpuSeconds() - cpu0, wall = uptime() - wall0;

    std::lock_guard lock(mutex);
    std::printf("video: %s, %.1f s\n", video.c_str(), wall);
    std::printf("processed %.1f frames/s (%zu frames)\n", double(processing.size()) / wall, processing.size());
    std::printf("processing per frame: median %.2f ms, p99 %.2f ms\n", quantile(processing, 0.5),
                quantile(processing, 0.99));
    std::printf("camera-to-submit latency: median %.2f ms, p99 %.2f ms\n", quantile(latency, 0.5),
                quantile(latency, 0.99));
    std::printf("frames queued behind another: %d\n", queuedBehind);
    std::printf("start to first accepted pose: %.0f ms\n", firstAccepted * 1000);
    std::printf("CPU of the whole process (file decoding included): %.1f %% of one core\n", cpu / wall * 100);
    MainQueue::install(nullptr);
    return 0;
}
