#pragma once

#include "tracking/FaceRegions.h"
#include "tracking/Linear.h"

#include <array>
#include <functional>
#include <optional>
#include <span>

namespace jovra {

// Fits a fixed eight-point face model to the landmark points of one frame with a
// damped Gauss-Newton iteration, warm-started from the previous frame's solution.
class HeadPoseSolver {
public:
    struct Solution {
        Mat3 rotation;     // model to camera
        Vec3 translation;  // model origin in camera coordinates, metres
        double error = 0;  // RMS reprojection error per coordinate, pixels
    };

    // Model frame: metres, x to the image's right for a face looking into the
    // camera, y up, z out of the face; in the order of FaceMeasurement::points.
    // x and y are where the landmark model's mean face puts the eight points
    // (scaled to 9 cm between the outer eye corners): with other proportions a
    // level face is solved as pitched, and the fit suffers for it. The mouth points
    // (each the mean of the lip points around a corner) sit where they fit the
    // face set in bench/face_set best, narrower than the corners. Depths: the nose
    // bridge and tip 2.2 cm, tip and nostrils 1.5 cm before the inner eye corners.
    static constexpr std::array<Vec3, 8> faceModel{{
        {-0.045, 0.0019, -0.015},
        {-0.019, 0.0, 0.0},
        {0.019, 0.0, 0.0},
        {0.045, 0.0019, -0.015},
        {0.0, -0.0281, 0.022},
        {0.0, -0.0435, 0.015},
        {-0.0142, -0.0704, -0.005},
        {0.0142, -0.0704, -0.005},
    }};
    // The point the head turns about, inside the head behind the eyes (model frame).
    static constexpr Vec3 headPivot{0.0, -0.03, -0.12};

    // Camera: x right, y down, z along the optical axis; f and (cx, cy) in pixels.
    std::optional<Solution> solve(std::span<const ImagePoint> points, double f, double cx, double cy);

    // Forgets the warm start, so the next solve begins from the initial guess.
    void reset() { previous_.reset(); }
    bool hasWarmStart() const { return previous_.has_value(); }

    // Takes the warm-started result when its error is below 5 % of the eye span;
    // otherwise asks for a fresh fit and keeps the one with the smaller error
    // (the warm one on a tie).
    static std::optional<Solution> choose(const std::optional<Solution>& warm, double eyeSpan,
                                          const std::function<std::optional<Solution>()>& fresh);

private:
    struct Start {
        Mat3 rotation;
        Vec3 translation;
    };

    static Start initialGuess(std::span<const ImagePoint> points, double f, double cx, double cy);
    static std::optional<Solution> refine(std::span<const ImagePoint> points, Start start, int iterations, double f,
                                          double cx, double cy);

    std::optional<Start> previous_;
};

}  // namespace jovra
