#pragma once

#include "tracking/FaceRegions.h"

#include <memory>
#include <string>

namespace jovra {

// Face rectangles and landmark regions from dlib: its HOG frontal face detector and
// the 68-point shape predictor. Full-frame detection is far too slow for every
// frame, so it runs (on a scaled-down copy) only when no face is being followed, or
// every ten seconds or so. While a face is followed, the box its last landmarks imply
// is cut out of the frame turned upright and scaled to one size: the detector checks
// there, at a single scale, that the face is still present (its score gives the
// confidence), and the predictor finds the landmarks in a crop of one size too, so
// the cost of a frame does not follow the face's size or roll.
//
// Confidence: dlib has no landmark confidence. We take the detector's score s (its
// SVM margin: 0 at its own threshold, about 1...3 for a clear frontal face) and map
// it to clamp(0.5 + s / 2, 0, 1): a face at the detector's threshold reads 0.5, a
// clear one 1.0, and faces the tracking region still finds below the threshold fall
// towards 0, under the sample gate's minimum at s < -0.4.
//
// dlib gives no face angles. The detector and the 99 MB model are unpacked and
// loaded on a thread of its own when the object is made, so making it costs its
// caller nothing; until they are ready every frame finds no face. Destroying the
// object while they load stops the loading.
class DlibFaceRegions final : public FaceRegions {
public:
    static constexpr const char* defaultModelPath = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

    explicit DlibFaceRegions(std::string modelPath = defaultModelPath);
    ~DlibFaceRegions() override;

    DlibFaceRegions(const DlibFaceRegions&) = delete;
    DlibFaceRegions& operator=(const DlibFaceRegions&) = delete;

    enum class ModelState { loading, ready, failed };
    ModelState modelState() const;
    // Blocks until the model has loaded or failed to; true when it is ready.
    bool waitForModel() const;

    std::vector<FaceBox> findFaces(const GrayImage& image) override;
    std::optional<FaceRegionPoints> regions(const GrayImage& image, const FaceBox& box) override;
    void refind() override;
    // Names the model file and the package that provides it once loading failed.
    std::optional<std::string> unavailable() const override;

    static float confidenceForScore(double score);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace jovra
