#pragma once

#include "tracking/HeadPose.h"

#include <optional>

namespace jovra {

// Decides whether a solved head pose may be used: impossible or badly fitted poses
// are rejected, and a sudden jump is taken up only after it has been confirmed by
// consecutive consistent samples.
class SampleGate {
public:
    struct Limits {
        float maxAngleDegrees = 75;
        float nearestMetres = 0.15f;
        float farthestMetres = 2.0f;
        float maxOffsetMetres = 1.0f;
        float maxStepDegrees = 25;
        float maxSpeedMetresPerSecond = 1.0f;
        float stepSlackMetres = 0.05f;
        double stepWindow = 0.25;  // seconds
        int jumpsBeforeReacquire = 3;
        double maxFitError = 0.08;  // RMS error / outer eye span
        float minLandmarkConfidence = 0.3f;
    };

    enum class Verdict { accept, rejectInvalid, rejectFit, rejectJump, rejectUnconfirmed };

    SampleGate() = default;
    explicit SampleGate(Limits limits) : limits_(limits) {}

    // `pose` in the solver's camera convention; `now` in seconds.
    Verdict evaluate(const HeadPose& pose, double fit, float confidence, double now);

    void reset();
    const Limits& limits() const { return limits_; }

private:
    struct Stamped {
        HeadPose pose;
        double at = 0;
    };
    struct Candidate {
        HeadPose pose;
        double at = 0;
        int count = 0;
    };

    bool isJump(const HeadPose& pose, const HeadPose& reference, double dt) const;

    Limits limits_;
    std::optional<Stamped> last_;
    std::optional<Candidate> candidate_;
};

}  // namespace jovra
