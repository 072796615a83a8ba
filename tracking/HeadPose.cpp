#include "tracking/HeadPose.h"

#include <algorithm>
#include <cmath>

namespace jovra {

namespace {

constexpr float kDegreesPerRadian = 57.295784f;

struct Quat {
    double w, x, y, z;
    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
    }
};

Quat about(double degrees, double ax, double ay, double az) {
    const double half = degrees * (M_PI / 180.0) * 0.5;
    const double s = std::sin(half);
    return {std::cos(half), ax * s, ay * s, az * s};
}

Mat3 rotationOf(const HeadPose& p) {
    const Quat q = about(p.yaw, 0, 1, 0) * about(p.pitch, 1, 0, 0) * about(p.roll, 0, 0, 1);
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    Mat3 m;
    m.c[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
    m.c[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    m.c[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
    return m;
}

}  // namespace

HeadPose HeadPose::fromTransform(const Transform& c) {
    HeadPose p;
    p.yaw = std::atan2(c[2][0], c[2][2]) * kDegreesPerRadian;
    p.pitch = std::asin(std::clamp(-c[2][1], -1.0f, 1.0f)) * kDegreesPerRadian;
    p.roll = std::atan2(c[0][1], c[1][1]) * kDegreesPerRadian;
    p.x = c[3][0];
    p.y = c[3][1];
    p.z = c[3][2];
    return p;
}

HeadPose HeadPose::fromSolution(const HeadPoseSolver::Solution& s) {
    const Mat3 r = s.rotation * Mat3::diagonal(1, -1, -1);
    const Vec3 position = -(s.rotation * HeadPoseSolver::headPivot + s.translation);
    Transform t{};
    for (int i = 0; i < 3; ++i) t[i] = {float(r.c[i].x), float(r.c[i].y), float(r.c[i].z), 0.0f};
    t[3] = {float(position.x), float(position.y), float(position.z), 1.0f};
    return fromTransform(t);
}

HeadPose HeadPose::relative(const HeadPose& neutral) const {
    const Mat3 nt = rotationOf(neutral).transposed();
    const Mat3 m = nt * rotationOf(*this);
    const Vec3 d = nt * Vec3{double(x) - neutral.x, double(y) - neutral.y, double(z) - neutral.z};
    HeadPose p;
    const double degrees = 180.0 / M_PI;
    p.yaw = float(std::atan2(m.c[2].x, m.c[2].z) * degrees);
    p.pitch = float(std::asin(std::clamp(-m.c[2].y, -1.0, 1.0)) * degrees);
    p.roll = float(std::atan2(m.c[0].y, m.c[1].y) * degrees);
    p.x = float(d.x);
    p.y = float(d.y);
    p.z = float(d.z);
    return p;
}

}  // namespace jovra
