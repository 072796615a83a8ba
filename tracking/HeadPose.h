#pragma once

#include "tracking/HeadPoseSolver.h"

#include <array>

namespace jovra {

// Head position (metres) and rotation (degrees). The rotation is
// Ry(yaw) * Rx(pitch) * Rz(roll). A solver's pose is in the camera convention
// (z negative in front of the camera); relative() expresses it in a neutral pose.
struct HeadPose {
    float x = 0, y = 0, z = 0;
    float yaw = 0, pitch = 0, roll = 0;

    // Columns c0..c3 of a 4x4 transform; c3 holds the position.
    using Transform = std::array<std::array<float, 4>, 4>;

    static HeadPose fromTransform(const Transform& columns);
    // The pivot's pose for a solution: [R * F | -(R * pivot + t)] with F = diag(1, -1, -1).
    static HeadPose fromSolution(const HeadPoseSolver::Solution& solution);

    // This pose in the frame of `neutral`; a pose relative to itself is all zeros.
    HeadPose relative(const HeadPose& neutral) const;

    bool operator==(const HeadPose&) const = default;
};

}  // namespace jovra
