// Per-frame cost and quality of face tracking on a video, side by side with dlib's
// stock use (full-frame HOG detection, then the predictor, on every frame).
//
//   build/bench/tracking_video [video] [--no-stock]
//   build/bench/tracking_video --still PHOTO --face-height PX [--no-stock]
//
// Frames are decoded by GStreamer into 1280x720 luminance planes (letterboxed),
// the size the camera delivers, and timed one at a time on this thread. A still
// clip is 300 frames of one photo (tests/fixtures/tracking/faces) with the stock
// detector's face box PX tall, with a little noise in every frame.
#include "StillClip.h"
#include "platform/vision/DlibFaceRegions.h"
#include "tracking/FaceLandmarkDetector.h"
#include "tracking/HeadPose.h"
#include "tracking/HeadPoseSolver.h"
#include "tracking/SampleGate.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace jovra;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Index q * size, capped at the last element: of 300 values, 0.5 picks index 150 and 1.0 picks
// 299, the maximum. An empty list gives 0, so a run without any measurement still prints.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

// The second field of statm is the resident size in pages, hence the multiplication by the page
// size.
double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

// Collects all frames in memory, runs the tracked chain over them, then the stock one over the
// same frames, and prints both. Keeping the two passes apart means neither disturbs the other's
// caches, and the per-frame results of the first can be matched with the second by index.
int main(int argc, char** argv) {
    std::string video = std::string(JOVRA_FIXTURES_DIR) + "/tracking/face-clip.webm";
    bool stock = true;
    std::string still;
    double faceHeight = 400;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-stock") == 0)
            stock = false;
        else if (std::strcmp(argv[i], "--still") == 0 && i + 1 < argc)
            still = argv[++i];
        else if (std::strcmp(argv[i], "--face-height") == 0 && i + 1 < argc)
            faceHeight = std::atof(argv[++i]);
        else
            video = argv[i];
    }
    gst_init(&argc, &argv);
    // GRAY8 at a width of 1280 has no row padding, so a frame is one block of 1280 * 720 bytes.
    // With sync=false frames come as fast as they decode, and max-buffers=4 makes the decoder wait
    // for the loop below instead of filling memory.
    const std::string description = "filesrc location=\"" + video +
                                    "\" ! decodebin ! videoconvert ! videoscale add-borders=true ! "
                                    "video/x-raw,format=GRAY8,width=1280,height=720,pixel-aspect-ratio=1/1 ! "
                                    "appsink name=sink sync=false max-buffers=4";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        std::fprintf(stderr, "pipeline: %s\n", error ? error->message : "?");
        return 1;
    }
    // Returns a reference of its own, released separately from the pipeline at the end.
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");

    const double rssBefore = residentMiB();
    const auto loadStart = Clock::now();
    auto regions = std::make_shared<DlibFaceRegions>();
    // Waiting here puts the whole model load between the two clock readings and the two memory
    // readings.
    if (!regions->waitForModel()) {
        std::fprintf(stderr, "model did not load\n");
        return 1;
    }
    const double loadMs = ms(loadStart, Clock::now());
    const double rssAfter = residentMiB();

    FaceLandmarkDetector detector(regions);
    HeadPoseSolver solver;
    SampleGate gate;
    // Created after rssAfter is read, so the stock detector and predictor do not count towards the
    // reported model memory.
    dlib::frontal_face_detector stockDetector = dlib::get_frontal_face_detector();
    dlib::shape_predictor stockPredictor;
    if (stock) dlib::deserialize(DlibFaceRegions::defaultModelPath) >> stockPredictor;

    // Decode first, so that decoding does not share the caches with what is timed.
    std::vector<std::vector<std::uint8_t>> planes;
    if (!still.empty()) {
        const auto photo = bench::loadPhoto(still);
        const auto box = photo ? bench::stockFaceOf(*photo) : std::nullopt;
        if (!box) {
            std::fprintf(stderr, "%s: no face\n", still.c_str());
            return 1;
        }
        planes = bench::stillClip(*photo, *box, faceHeight, 0, 300);
        video = still + " at " + std::to_string(int(faceHeight)) + " px";
    } else
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // A broken file or missing decoder ends the wait instead of hanging it.
    while (still.empty()) {
        // Yields null at the end of the stream, or after ten seconds without a frame.
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND);
        if (!sample) break;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        // The copy outlives the buffer, which is unmapped and released right after. Anything
        // smaller than a full plane is skipped, as copying it would read past its end.
        if (map.size >= 1280 * 720) planes.emplace_back(map.data, map.data + 1280 * 720);
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
        // Caps the clip at 1500 planes, about 1.4 GB of luminance.
        if (planes.size() >= 1500) break;
    }
    // GStreamer requires an element to be in the NULL state before its last reference goes. A
    // still clip passes through here too, with a pipeline that never played.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    const int frames = int(planes.size());

    std::vector<double> cost, stockCost, fits, confidences, detectMs, landmarksMs;
    // Indexed like planes, so the stock pass can look up whether the same frame was accepted.
    std::vector<bool> acceptedAt(planes.size());
    int measured = 0, accepted = 0, stockFaces = 0, acceptedOfStockFaces = 0;
    for (int i = 0; i < frames; ++i) {
        const GrayImage image{planes[i].data(), 1280, 720, 1280};
        // Time comes from the frame index at 25 frames a second, not from the clock: frame 50 is
        // at 2.0 s. What the gate is told therefore does not depend on how fast this machine runs.
        const double now = i / 25.0;
        const auto t0 = Clock::now();
        bool ok = false;
        if (auto m = detector.detect(image)) {
            ++measured;
            // A frame without a detection time counts as 0, so the printed median is 0 when more
            // than half of the measured frames have none.
            detectMs.push_back(m->detectionMs.value_or(0));
            landmarksMs.push_back(m->landmarksMs);
            // About 914 pixels, passed to the solver with the image centre, 640 and 360.
            const double f = 640.0 / 0.7002075382097097;
            if (auto s = solver.solve(m->points, f, 640.0, 360.0)) {
                const HeadPose pose = HeadPose::fromSolution(*s);
                // Dividing by the eye span makes the error independent of face size: 2 over a span
                // of 80 is 0.025. The floor of 1 keeps a tiny span from blowing up the ratio.
                const double fit = s->error / std::max(1.0, m->outerEyeSpan);
                const auto verdict = gate.evaluate(pose, fit, m->landmarkConfidence, now);
                ok = verdict == SampleGate::Verdict::accept;
                // As the pipeline does: a rejected fit is searched afresh.
                if (verdict == SampleGate::Verdict::rejectFit || verdict == SampleGate::Verdict::rejectInvalid)
                    detector.refind();
                // Recorded whatever the verdict, so the printed medians cover rejected frames as
                // well.
                fits.push_back(fit);
                confidences.push_back(m->landmarkConfidence);
            }
        } else {
            // With no face measured, the solver is reset so that the next one is not solved from
            // the state before the gap.
            solver.reset();
        }
        // Frames without a face are timed too, and the bookkeeping above is included.
        cost.push_back(ms(t0, Clock::now()));
        accepted += ok;
        acceptedAt[i] = ok;
    }

    dlib::array2d<unsigned char> copy;
    for (int i = 0; stock && i < frames; ++i) {
        const auto s0 = Clock::now();
        copy.set_size(720, 1280);
        // Copied row by row into dlib's own image type. This is inside the timed section, so the
        // stock figure includes the conversion.
        for (int r = 0; r < 720; ++r) std::memcpy(&copy[r][0], planes[i].data() + r * 1280, 1280);
        const auto faces = stockDetector(copy);
        if (!faces.empty()) {
            // The predictor runs once, on the face with the largest area, however many were found.
            const auto largest = *std::max_element(faces.begin(), faces.end(),
                                                   [](const auto& a, const auto& b) { return a.area() < b.area(); });
            const auto shape = stockPredictor(copy, largest);
            (void)shape;
            ++stockFaces;
            // Adds 1 when the tracked chain accepted this very frame, giving the share accepted
            // among frames where the stock detector sees a face.
            acceptedOfStockFaces += acceptedAt[i];
        }
        stockCost.push_back(ms(s0, Clock::now()));
    }

    std::printf("video: %s, %d frames at 1280x720\n", video.c_str(), frames);
    std::printf("model load: %.0f ms, resident memory %.1f MiB -> %.1f MiB (+%.1f MiB)\n", loadMs, rssBefore, rssAfter,
                rssAfter - rssBefore);
    std::printf("tracked  detect+landmarks+solve+gate: median %.2f ms, p99 %.2f ms, max %.2f ms\n", quantile(cost, 0.5),
                quantile(cost, 0.99), quantile(cost, 1.0));
    std::printf("         of which detection median %.2f ms, landmarks median %.2f ms\n", quantile(detectMs, 0.5),
                quantile(landmarksMs, 0.5));
    if (stock) {
        // The ratio compares medians: 12 ms against 3 ms prints 4.0x. The tiny floor avoids
        // dividing by zero when no frame was timed.
        std::printf("stock    full-frame HOG + predictor:  median %.2f ms, p99 %.2f ms (median %.1fx slower)\n",
                    quantile(stockCost, 0.5), quantile(stockCost, 0.99),
                    quantile(stockCost, 0.5) / std::max(1e-9, quantile(cost, 0.5)));
        std::printf("frames with a face (stock detector): %d; accepted among them: %.1f %%\n", stockFaces,
                    100.0 * acceptedOfStockFaces / std::max(1, stockFaces));
    }
    // Both shares are of all decoded frames, and the floor of 1 prints 0 % for an empty clip.
    // Measured means landmarks were found; accepted also needs a solution and the gate's consent,
    // so it cannot be the larger.
    std::printf("measured %.1f %%, accepted %.1f %% of all frames; median fit %.4f, median confidence %.3f\n",
                100.0 * measured / std::max(1, frames), 100.0 * accepted / std::max(1, frames), quantile(fits, 0.5),
                quantile(confidences, 0.5));
    return 0;
}
