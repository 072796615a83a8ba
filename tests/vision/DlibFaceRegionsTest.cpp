#include "platform/vision/DlibFaceRegions.h"
#include "tracking/FaceLandmarkDetector.h"
#include "tracking/HeadPoseSolver.h"
#include "tracking/SampleGate.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using namespace jovra;

namespace {

// A photo scaled into the middle of a 1280x720 luminance plane, as the camera
// would deliver it.
struct Frame {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(1280 * 720, 128);
    GrayImage image() const { return {pixels.data(), 1280, 720, 1280}; }
};

Frame load(const char* name) {
    const QImage photo(QString::fromStdString(std::string(JOVRA_FIXTURES_DIR) + "/tracking/" + name));
    EXPECT_FALSE(photo.isNull()) << name;
    const QImage grey = photo.scaled(1280, 720, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    Frame frame;
    const int left = (1280 - grey.width()) / 2, top = (720 - grey.height()) / 2;
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(&frame.pixels[(top + y) * 1280 + left], grey.constScanLine(y), grey.width());
    return frame;
}

double fitOf(const FaceMeasurement& m) {
    HeadPoseSolver solver;
    const auto s = solver.solve(m.points, 640 / 0.7002075382097097, 640, 360);
    return s ? s->error / std::max(1.0, m.outerEyeSpan) : INFINITY;
}

bool inside(const ImagePoint& p, const FaceBox& b) {
    return p.x >= b.x && p.x <= b.x + b.width && p.y >= b.y && p.y <= b.y + b.height;
}

// One loaded model for the cases that need it; each case starts it on a frame
// without a face, so that no face is being followed.
std::shared_ptr<DlibFaceRegions> loadedModel() {
    static const auto model = std::make_shared<DlibFaceRegions>();
    EXPECT_TRUE(model->waitForModel());
    model->findFaces(Frame().image());
    return model;
}

}  // namespace

TEST(DlibFaceRegions, MeasuresTheLargestOfSeveralFaces) {
    auto regions = loadedModel();
    const Frame frame = load("three-faces.jpg");

    const auto boxes = regions->findFaces(frame.image());
    ASSERT_GE(boxes.size(), 2u);
    const FaceBox largest = *std::max_element(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) {
        return a.width * a.height < b.width * b.height;
    });

    FaceLandmarkDetector detector(regions);
    const auto m = detector.detect(frame.image());
    ASSERT_TRUE(m);
    for (const auto& p : m->points) EXPECT_TRUE(inside(p, largest)) << p.x << "," << p.y;
    EXPECT_LT(m->points[0].x, m->points[3].x);
    EXPECT_LT(m->points[6].x, m->points[7].x);
    EXPECT_GT(m->points[5].y, m->points[0].y);  // the nose below the eyes: y runs down
    EXPECT_LT(fitOf(*m), 0.08);
    EXPECT_GE(m->landmarkConfidence, 0.3f);
    EXPECT_LE(m->landmarkConfidence, 1.0f);
    EXPECT_FALSE(m->visionYaw.has_value());
}

TEST(DlibFaceRegions, FollowsAFaceAndFindsItAgainAfterLosingIt) {
    auto regions = loadedModel();
    FaceLandmarkDetector detector(regions);
    const Frame face = load("one-face.jpg");
    const Frame empty;

    const auto first = detector.detect(face.image());  // a full search
    ASSERT_TRUE(first);
    EXPECT_LT(fitOf(*first), 0.08);
    // Followed from the last landmarks, the box differs a little from the
    // detector's: the points agree within 3 % of the eye span.
    const auto followed = detector.detect(face.image());
    ASSERT_TRUE(followed);
    const double tolerance = 0.03 * first->outerEyeSpan;
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(followed->points[i].x, first->points[i].x, tolerance) << i;
        EXPECT_NEAR(followed->points[i].y, first->points[i].y, tolerance) << i;
    }
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(detector.detect(face.image())) << i;  // no drift
    EXPECT_FALSE(detector.detect(empty.image()));
    EXPECT_TRUE(detector.detect(face.image()));
}

// A wide smile and a head turned a little away fitted the rigid face model so
// poorly that the main window showed a weak bar on these clear faces.
TEST(DlibFaceRegions, SmilingAndTurnedClearFacesShowAConfidentBar) {
    auto regions = loadedModel();
    for (const char* name : {"faces/astronaut-0.jpg", "faces/2008_002506-1.jpg"}) {
        regions->refind();
        FaceLandmarkDetector detector(regions);
        const auto m = detector.detect(load(name).image());
        ASSERT_TRUE(m) << name;
        const double shown = m->landmarkConfidence * (1 - fitOf(*m) / SampleGate().limits().maxFitError);
        EXPECT_GE(shown, 0.6) << name << " fit " << fitOf(*m);
    }
}

TEST(DlibFaceRegions, AMissingOrUnreadableModelFindsNoFaceAndSaysWhichFileAndPackage) {
    const std::string garbage = ::testing::TempDir() + "/not-a-model.dat";
    std::ofstream(garbage) << "not a model";
    for (const std::string& path : {std::string("/nonexistent/shape_predictor.dat"), garbage}) {
        auto regions = std::make_shared<DlibFaceRegions>(path);
        EXPECT_FALSE(regions->waitForModel());
        EXPECT_EQ(regions->modelState(), DlibFaceRegions::ModelState::failed);
        const auto why = regions->unavailable();
        ASSERT_TRUE(why) << path;
        EXPECT_NE(why->find(path), std::string::npos) << *why;
        EXPECT_NE(why->find("libdlib-data"), std::string::npos) << *why;
        const Frame face = load("one-face.jpg");
        EXPECT_TRUE(regions->findFaces(face.image()).empty());
        EXPECT_FALSE(regions->regions(face.image(), {400, 100, 400, 400}));
    }
    std::remove(garbage.c_str());
    EXPECT_FALSE(loadedModel()->unavailable());
}

TEST(DlibFaceRegions, ConfidenceFromDetectorScore) {
    const struct {
        double score;
        float confidence;
    } cases[] = {{-2.0, 0}, {-1.0, 0}, {-0.4, 0.3f}, {0.0, 0.5f}, {0.5, 0.75f}, {1.0, 1}, {3.0, 1}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(DlibFaceRegions::confidenceForScore(c.score), c.confidence, 1e-6) << c.score;
}
