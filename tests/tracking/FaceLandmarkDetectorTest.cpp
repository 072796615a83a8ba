#include "tracking/FaceLandmarkDetector.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace jovra;

namespace {

// Hands out fixed faces and records which box was asked for landmarks.
class FakeRegions : public FaceRegions {
public:
    std::vector<FaceBox> faces;
    std::optional<FaceRegionPoints> answer;
    std::vector<FaceBox> asked;

    std::vector<FaceBox> findFaces(const GrayImage&) override { return faces; }
    std::optional<FaceRegionPoints> regions(const GrayImage&, const FaceBox& box) override {
        asked.push_back(box);
        return answer;
    }
};

// A face with the person's right eye on the image's left (an unmirrored camera).
FaceRegionPoints upright() {
    FaceRegionPoints r;
    r.rightEye = {{100, 100}, {110, 96}, {120, 96}, {130, 100}, {120, 104}, {110, 104}};
    r.leftEye = {{170, 100}, {180, 96}, {190, 96}, {200, 100}, {190, 104}, {180, 104}};
    r.noseCrest = {{150, 130}, {150, 140}};
    r.nose = {{140, 160}, {150, 165}, {160, 160}};
    r.outerLips = {{125, 200}, {150, 195}, {175, 200}, {150, 210}};
    r.confidence = 0.8f;
    return r;
}

const GrayImage kImage{nullptr, 1280, 720, 1280};

}  // namespace

TEST(FaceLandmarkDetector, ReducesRegionsToEightPointsLeftToRight) {
    auto fake = std::make_shared<FakeRegions>();
    fake->faces = {{90, 80, 120, 140}};
    fake->answer = upright();
    FaceLandmarkDetector detector(fake);
    const auto m = detector.detect(kImage);
    ASSERT_TRUE(m);
    const std::array<ImagePoint, 8> expected{{{100, 100},
                                              {130, 100},
                                              {170, 100},
                                              {200, 100},
                                              {150, 135},
                                              {150, 161.66666666666666},
                                              {125, 200},
                                              {175, 200}}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(m->points[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(m->points[i].y, expected[i].y, 1e-9) << i;
    }
    EXPECT_DOUBLE_EQ(m->outerEyeSpan, 100);
    EXPECT_EQ(m->imageWidth, 1280);
    EXPECT_EQ(m->imageHeight, 720);
    EXPECT_FLOAT_EQ(m->landmarkConfidence, 0.8f);
    EXPECT_TRUE(m->detectionMs.has_value());
    EXPECT_FALSE(m->visionYaw || m->visionPitch || m->visionRoll);

    // The same face from a mirrored camera, or with the eye labels the other way
    // round, still gives points from the image's left to its right.
    auto swapped = upright();
    std::swap(swapped.leftEye, swapped.rightEye);
    EXPECT_EQ(FaceLandmarkDetector::reduce(swapped), FaceLandmarkDetector::reduce(upright()));
}

TEST(FaceLandmarkDetector, CornersFollowATiltedEyeLine) {
    // Eyes on a 45° line: the corners are the extremes along that line, not in x.
    FaceRegionPoints r;
    r.rightEye = {{100, 100}, {105, 95}, {110, 110}, {115, 105}};
    r.leftEye = {{150, 150}, {155, 145}, {160, 160}, {165, 155}};
    r.noseCrest = {{120, 140}};
    r.nose = {{110, 160}};
    r.outerLips = {{80, 180}, {85, 175}, {120, 215}, {125, 210}};
    const auto p = FaceLandmarkDetector::reduce(r);
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)[0], (ImagePoint{100, 100}));
    EXPECT_EQ((*p)[1], (ImagePoint{110, 110}));
    EXPECT_EQ((*p)[2], (ImagePoint{150, 150}));
    EXPECT_EQ((*p)[3], (ImagePoint{160, 160}));
    EXPECT_EQ((*p)[6], (ImagePoint{80, 180}));
    EXPECT_EQ((*p)[7], (ImagePoint{120, 215}));
}

TEST(FaceLandmarkDetector, MeasuresOnlyTheLargestFace) {
    auto fake = std::make_shared<FakeRegions>();
    fake->faces = {{0, 0, 50, 50}, {300, 100, 120, 110}, {600, 100, 110, 120}, {900, 0, 100, 100}};
    fake->answer = upright();
    FaceLandmarkDetector detector(fake);
    ASSERT_TRUE(detector.detect(kImage));
    // Two boxes share the largest area: the earlier one is measured.
    ASSERT_EQ(fake->asked.size(), 1u);
    EXPECT_EQ(fake->asked.front(), (FaceBox{300, 100, 120, 110}));
}

TEST(FaceLandmarkDetector, UnusableFacesGiveNothing) {
    const FaceRegionPoints base = upright();
    std::vector<std::pair<const char*, FaceRegionPoints>> cases;
    auto add = [&](const char* name, auto change) {
        FaceRegionPoints r = base;
        change(r);
        cases.emplace_back(name, r);
    };
    add("three eye points", [](auto& r) { r.leftEye.resize(3); });
    add("three right-eye points", [](auto& r) { r.rightEye.resize(3); });
    add("three lip points", [](auto& r) { r.outerLips.resize(3); });
    add("no nose crest", [](auto& r) { r.noseCrest.clear(); });
    add("no nose", [](auto& r) { r.nose.clear(); });
    add("non-finite point", [](auto& r) { r.nose[1].y = INFINITY; });
    add("NaN lip", [](auto& r) { r.outerLips[2].x = NAN; });
    add("eyes on top of each other", [](auto& r) { r.leftEye = r.rightEye; });
    add("eyes under a pixel apart", [](auto& r) {
        for (auto& p : r.leftEye) p = {p.x - 69.5, p.y};
    });
    for (const auto& [name, regions] : cases) {
        auto fake = std::make_shared<FakeRegions>();
        fake->faces = {{90, 80, 120, 140}};
        fake->answer = regions;
        EXPECT_FALSE(FaceLandmarkDetector(fake).detect(kImage)) << name;
    }

    auto none = std::make_shared<FakeRegions>();
    none->answer = base;
    EXPECT_FALSE(FaceLandmarkDetector(none).detect(kImage)) << "no face";
    EXPECT_TRUE(none->asked.empty());
    auto lost = std::make_shared<FakeRegions>();
    lost->faces = {{90, 80, 120, 140}};
    EXPECT_FALSE(FaceLandmarkDetector(lost).detect(kImage)) << "no landmarks";
}
