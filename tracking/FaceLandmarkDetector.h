#pragma once

#include "tracking/FaceRegions.h"

#include <array>
#include <memory>
#include <optional>

namespace jovra {

// The eight image points the pose solver fits, with what the pipeline logs about them.
struct FaceMeasurement {
    // 0 outer and 1 inner corner of the eye on the image's left, 2 inner and 3 outer
    // corner of the other eye, 4 nose crest centre, 5 nose centre, 6 mouth corner on
    // the image's left, 7 the other mouth corner. Pixels, top-left origin.
    std::array<ImagePoint, 8> points{};
    double imageWidth = 0;
    double imageHeight = 0;
    double outerEyeSpan = 0;  // |points[3] - points[0]|
    float landmarkConfidence = 0;
    // Face angles in degrees when the landmark library gives them (ours does not).
    std::optional<double> visionYaw;
    std::optional<double> visionPitch;
    std::optional<double> visionRoll;
    std::optional<double> detectionMs;
    double landmarksMs = 0;
};

// Finds the largest face of a frame and reduces its landmark regions to the
// solver's eight points. Keeps no state between frames of its own; the library
// may (it follows the face it found).
class FaceLandmarkDetector {
public:
    explicit FaceLandmarkDetector(std::shared_ptr<FaceRegions> regions);

    std::optional<FaceMeasurement> detect(const GrayImage& image);
    // The last measurement was not usable: find the face afresh in the next frame.
    void refind() { regions_->refind(); }
    std::optional<std::string> unavailable() const { return regions_->unavailable(); }

    // The eight points of a face's regions; none when a region has too few or
    // non-finite points or the eyes are less than a pixel apart.
    static std::optional<std::array<ImagePoint, 8>> reduce(const FaceRegionPoints& regions);

private:
    std::shared_ptr<FaceRegions> regions_;
};

}  // namespace jovra
