#include "tracking/SampleGate.h"

#include <algorithm>
#include <cmath>

namespace jovra {

bool SampleGate::isJump(const HeadPose& pose, const HeadPose& reference, double dt) const {
    const double dx = double(pose.x) - reference.x, dy = double(pose.y) - reference.y,
                 dz = double(pose.z) - reference.z;
    const double allowed = std::max(dt, 0.0) * limits_.maxSpeedMetresPerSecond + limits_.stepSlackMetres;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) > allowed) return true;
    // Angles are compared unwrapped: a real head never crosses ±180°.
    return std::fabs(pose.yaw - reference.yaw) > limits_.maxStepDegrees ||
           std::fabs(pose.pitch - reference.pitch) > limits_.maxStepDegrees ||
           std::fabs(pose.roll - reference.roll) > limits_.maxStepDegrees;
}

SampleGate::Verdict SampleGate::evaluate(const HeadPose& pose, double fit, float confidence, double now) {
    for (float v : {pose.x, pose.y, pose.z, pose.yaw, pose.pitch, pose.roll})
        if (!std::isfinite(v)) return Verdict::rejectInvalid;
    if (!std::isfinite(fit) || !std::isfinite(confidence)) return Verdict::rejectInvalid;
    const float a = limits_.maxAngleDegrees;
    if (std::fabs(pose.yaw) > a || std::fabs(pose.pitch) > a || std::fabs(pose.roll) > a) return Verdict::rejectInvalid;
    if (-pose.z < limits_.nearestMetres || -pose.z > limits_.farthestMetres) return Verdict::rejectInvalid;
    if (std::fabs(pose.x) > limits_.maxOffsetMetres || std::fabs(pose.y) > limits_.maxOffsetMetres)
        return Verdict::rejectInvalid;

    if (fit > limits_.maxFitError || confidence < limits_.minLandmarkConfidence) return Verdict::rejectFit;

    Verdict rejection = Verdict::rejectUnconfirmed;
    if (last_ && now - last_->at <= limits_.stepWindow) {
        if (!isJump(pose, last_->pose, now - last_->at)) {
            candidate_.reset();
            last_ = Stamped{pose, now};
            return Verdict::accept;
        }
        rejection = Verdict::rejectJump;
    }

    int count = 1;
    if (candidate_ && now - candidate_->at <= limits_.stepWindow &&
        !isJump(pose, candidate_->pose, now - candidate_->at))
        count = candidate_->count + 1;
    if (count < limits_.jumpsBeforeReacquire) {
        candidate_ = Candidate{pose, now, count};
        return rejection;
    }
    candidate_.reset();
    last_ = Stamped{pose, now};
    return Verdict::accept;
}

void SampleGate::reset() {
    last_.reset();
    candidate_.reset();
}

}  // namespace jovra
