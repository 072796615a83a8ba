// Tracking quality and cost on a set of clear frontal faces: each photo of
// tests/fixtures/tracking/faces becomes still clips with its face 250, 400 and
// 550 px tall in a 1280x720 frame, and one turned 15 degrees in the image plane.
//
//   build/bench/face_set [folder]
//
// Per face and size: the median fit (RMS error / outer eye span), the median
// confidence the main window shows (landmark confidence x (1 - fit / 0.08) on an
// accepted frame, 0 otherwise), the share of accepted frames, per-frame cost
// (detect or follow + landmarks + solve + gate) and, at 400 px, the roll reported
// for the turned clip as a share of the turn.
#include "StillClip.h"
#include "platform/vision/DlibFaceRegions.h"
#include "tracking/FaceLandmarkDetector.h"
#include "tracking/HeadPose.h"
#include "tracking/HeadPoseSolver.h"
#include "tracking/SampleGate.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

using namespace jovra;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFrames = 150;
constexpr double kTurn = 15;

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
}

struct Result {
    double fit, shown, accepted, medianMs, p99Ms, roll;
};

Result run(DlibFaceRegions& regions, const std::vector<std::vector<std::uint8_t>>& clip) {
    regions.refind();
    FaceLandmarkDetector detector(std::shared_ptr<FaceRegions>(&regions, [](FaceRegions*) {}));
    HeadPoseSolver solver;
    SampleGate gate;
    std::vector<double> fits, shown, ms, rolls;
    int accepted = 0;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        const GrayImage image{clip[i].data(), 1280, 720, 1280};
        const auto t0 = Clock::now();
        double confidence = 0;
        if (auto m = detector.detect(image)) {
            if (auto s = solver.solve(m->points, 640.0 / 0.7002075382097097, 640.0, 360.0)) {
                const HeadPose pose = HeadPose::fromSolution(*s);
                const double fit = s->error / std::max(1.0, m->outerEyeSpan);
                const auto verdict = gate.evaluate(pose, fit, m->landmarkConfidence, double(i) / 30);
                if (verdict == SampleGate::Verdict::accept) {
                    ++accepted;
                    confidence = std::clamp(double(m->landmarkConfidence), 0.0, 1.0) *
                                 std::clamp(1.0 - fit / gate.limits().maxFitError, 0.0, 1.0);
                    rolls.push_back(pose.roll);
                } else if (verdict == SampleGate::Verdict::rejectFit || verdict == SampleGate::Verdict::rejectInvalid) {
                    detector.refind();
                }
                fits.push_back(fit);
            } else {
                detector.refind();
            }
        } else {
            solver.reset();
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        shown.push_back(confidence);
    }
    return {quantile(fits, 0.5), quantile(shown, 0.5), double(accepted) / double(clip.size()),
            quantile(ms, 0.5),   quantile(ms, 0.99),   quantile(rolls, 0.5)};
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(JOVRA_FIXTURES_DIR) / "tracking/faces";
    std::vector<std::filesystem::path> photos;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".jpg" || entry.path().extension() == ".png") photos.push_back(entry.path());
    std::sort(photos.begin(), photos.end());

    DlibFaceRegions regions;
    if (!regions.waitForModel()) {
        std::fprintf(stderr, "%s\n", regions.unavailable().value_or("model did not load").c_str());
        return 1;
    }
    std::printf("%-28s %5s %7s %6s %9s %8s %8s %6s\n", "face", "px", "fit", "shown", "accepted", "ms med", "ms p99",
                "roll");
    int faces = 0, confident = 0;
    double acceptedSum = 0, rollLow = INFINITY, rollHigh = -INFINITY;
    std::vector<double> allMedians;
    for (const auto& path : photos) {
        const auto photo = bench::loadPhoto(path.string());
        const auto box = photo ? bench::stockFaceOf(*photo) : std::nullopt;
        if (!box) {
            std::printf("%-28s no face found by the stock detector\n", path.filename().c_str());
            continue;
        }
        ++faces;
        double shownAt400 = 0;
        for (const double height : {250.0, 400.0, 550.0}) {
            const Result r = run(regions, bench::stillClip(*photo, *box, height, 0, kFrames));
            std::string roll = "";
            if (height == 400.0) {
                shownAt400 = r.shown;
                const Result turned = run(regions, bench::stillClip(*photo, *box, height, kTurn, kFrames));
                const double share = (turned.roll - r.roll) / kTurn;
                rollLow = std::min(rollLow, share), rollHigh = std::max(rollHigh, share);
                char text[16];
                std::snprintf(text, sizeof text, "%.3f", share);
                roll = text;
            }
            acceptedSum += r.accepted;
            allMedians.push_back(r.medianMs);
            std::printf("%-28s %5.0f %7.4f %6.2f %8.1f%% %8.2f %8.2f %6s\n", path.filename().c_str(), height, r.fit,
                        r.shown, 100 * r.accepted, r.medianMs, r.p99Ms, roll.c_str());
        }
        confident += shownAt400 >= 0.6;
    }
    std::printf(
        "\n%d faces: shown confidence >= 0.6 (at 400 px) on %d (%.0f %%); accepted %.1f %% of all frames; "
        "roll reported %.3f...%.3f of the image's turn; median cost per clip %.2f...%.2f ms\n",
        faces, confident, 100.0 * confident / std::max(1, faces), 100 * acceptedSum / std::max(1, 3 * faces), rollLow,
        rollHigh, quantile(allMedians, 0), quantile(allMedians, 1));
    return 0;
}
