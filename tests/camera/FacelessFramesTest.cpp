// The real pipeline with dlib's landmarks on a followed face that leaves: a frame
// whose face box no longer holds a face must give no pose, however well the
// predictor's mean-like shape fits.
#include "platform/vision/DlibFaceRegions.h"
#include "tracking/TrackingPipeline.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace jovra;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
using Plane = std::vector<std::uint8_t>;

// The photo scaled into the middle of a mid-grey 1280x720 luminance plane.
Plane facePlane() {
    const QImage photo(QString(JOVRA_FIXTURES_DIR) + "/tracking/one-face.jpg");
    EXPECT_FALSE(photo.isNull());
    const QImage grey = photo.scaled(kWidth, kHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    Plane plane(kWidth * kHeight, 128);
    const int left = (kWidth - grey.width()) / 2, top = (kHeight - grey.height()) / 2;
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(&plane[(top + y) * kWidth + left], grey.constScanLine(y), grey.width());
    return plane;
}

Plane shifted(const Plane& plane, int dx) {
    Plane out(plane.size(), 128);
    for (int y = 0; y < kHeight; ++y)
        for (int x = std::max(0, dx); x < std::min(kWidth, kWidth + dx); ++x)
            out[y * kWidth + x] = plane[y * kWidth + x - dx];
    return out;
}

Plane noise() {
    Plane out(kWidth * kHeight);
    std::uint32_t state = 12345;
    for (auto& v : out) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        v = std::uint8_t(state);
    }
    return out;
}

// The face's surroundings with the face itself painted over, as when the pilot
// has stood up and the room stays in view.
Plane background(const Plane& face, const FaceBox& box) {
    Plane out = face;
    const double cx = box.x + box.width / 2, cy = box.y + box.height / 2, half = box.width * 0.9;
    for (int y = std::max(0, int(cy - half)); y < std::min(kHeight, int(cy + 1.3 * half)); ++y)
        for (int x = std::max(0, int(cx - half)); x < std::min(kWidth, int(cx + half)); ++x) out[y * kWidth + x] = 128;
    return out;
}

// One pipeline fed by hand at 30 frames a second, its verdicts read back from its
// diagnostics rows and its submissions kept.
struct Feed {
    std::filesystem::path logs;
    std::shared_ptr<Diagnostics> diagnostics;
    std::shared_ptr<TrackingPipeline> pipeline;
    std::vector<bool> tracked;
    double now = 100;

    explicit Feed(std::shared_ptr<DlibFaceRegions> regions) {
        char dirName[] = "/tmp/jovra-faceless-XXXXXX";
        logs = ::mkdtemp(dirName);
        diagnostics = Diagnostics::create(logs, std::time(nullptr), 60);
        regions->refind();
        TrackingPipeline::Output output;
        output.submit = [this](const HeadPose&, bool isTracked, double) {
            tracked.push_back(isTracked);
            return std::optional<PosePacket::Fields>();
        };
        output.link = [](double) { return DesktopPoseSender::Link::waiting; };
        output.endToEndMs = [] { return std::optional<double>(); };
        output.blend = [] { return std::optional<float>(); };
        pipeline = std::make_shared<TrackingPipeline>(output, diagnostics, regions, [this] { return now; });
    }
    ~Feed() { std::filesystem::remove_all(logs); }

    void frames(const Plane& plane, int count) {
        for (int i = 0; i < count; ++i) {
            now += 1.0 / 30;
            pipeline->process({GrayImage{plane.data(), kWidth, kHeight, kWidth}, now});
        }
    }

    // The verdict column of every row: "accept", "jump", "confirm", "fit", ... or
    // empty when nothing reached the gate.
    std::vector<std::string> verdicts() {
        diagnostics->close();
        std::ifstream rows(diagnostics->framesPath());
        std::vector<std::string> out;
        std::string line;
        std::getline(rows, line);
        while (std::getline(rows, line)) {
            std::stringstream fields(line);
            std::string field;
            for (int i = 0; i <= 6; ++i) std::getline(fields, field, ',');
            out.push_back(field);
        }
        return out;
    }
};

std::shared_ptr<DlibFaceRegions> loadedModel() {
    static const auto model = std::make_shared<DlibFaceRegions>();
    EXPECT_TRUE(model->waitForModel());
    return model;
}

constexpr int kFaceFrames = 11, kAfter = 8;

}  // namespace

TEST(FacelessFrames, AFaceThatLeavesGivesNoPoseAndSendsNothingTracked) {
    const auto regions = loadedModel();
    const Plane face = facePlane();
    regions->refind();
    const auto boxes = regions->findFaces({face.data(), kWidth, kHeight, kWidth});
    ASSERT_EQ(boxes.size(), 1u);

    const struct {
        const char* name;
        Plane plane;
    } cases[] = {
        {"uniform grey", Plane(kWidth * kHeight, 128)},
        {"black (a covered camera)", Plane(kWidth * kHeight, 0)},
        {"noise", noise()},
        {"the background without the face", background(face, boxes.front())},
    };
    for (const auto& c : cases) {
        Feed run(regions);
        run.frames(face, kFaceFrames);
        run.frames(c.plane, kAfter);
        const auto verdicts = run.verdicts();
        ASSERT_EQ(verdicts.size(), std::size_t(kFaceFrames + kAfter)) << c.name;
        ASSERT_EQ(verdicts[kFaceFrames - 1], "accept") << c.name << ": the face was never tracked";
        for (int i = kFaceFrames; i < kFaceFrames + kAfter; ++i) {
            EXPECT_NE(verdicts[i], "accept") << c.name << ", frame " << i - kFaceFrames + 1 << " after the face";
            EXPECT_FALSE(run.tracked[i]) << c.name << ", frame " << i - kFaceFrames + 1 << " after the face";
        }
    }
}

// The face moves 300 px between two frames: the gate sees two jumps, then takes
// up the new place; nothing of the background between is accepted.
TEST(FacelessFrames, AFaceThatJumpsIsConfirmedAtItsNewPlace) {
    const auto regions = loadedModel();
    const Plane face = facePlane();
    for (const int dx : {300, -300}) {
        Feed run(regions);
        run.frames(face, kFaceFrames);
        run.frames(shifted(face, dx), 4);
        const auto verdicts = run.verdicts();
        ASSERT_EQ(verdicts[kFaceFrames - 1], "accept") << dx;
        const std::vector<std::string> after(verdicts.begin() + kFaceFrames, verdicts.end());
        EXPECT_EQ(after, (std::vector<std::string>{"jump", "jump", "accept", "accept"})) << dx;
        EXPECT_EQ(std::vector<bool>(run.tracked.begin() + kFaceFrames, run.tracked.end()),
                  (std::vector<bool>{false, false, true, true}))
            << dx;
    }
}
