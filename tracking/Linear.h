#pragma once

#include <cmath>

namespace jovra {

// Small fixed-size double arithmetic for the pose solver: no allocation, no library.
struct Vec3 {
    double x = 0, y = 0, z = 0;

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
    friend double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    friend Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
    friend double length(Vec3 a) { return std::sqrt(dot(a, a)); }
};

// Column-major 3x3: c[0], c[1], c[2] are the columns.
struct Mat3 {
    Vec3 c[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    static Mat3 diagonal(double a, double b, double d) {
        Mat3 m;
        m.c[0] = {a, 0, 0};
        m.c[1] = {0, b, 0};
        m.c[2] = {0, 0, d};
        return m;
    }
    friend Vec3 operator*(const Mat3& m, Vec3 v) { return v.x * m.c[0] + v.y * m.c[1] + v.z * m.c[2]; }
    friend Mat3 operator*(const Mat3& a, const Mat3& b) {
        Mat3 m;
        for (int i = 0; i < 3; ++i) m.c[i] = a * b.c[i];
        return m;
    }
    Mat3 transposed() const {
        Mat3 m;
        m.c[0] = {c[0].x, c[1].x, c[2].x};
        m.c[1] = {c[0].y, c[1].y, c[2].y};
        m.c[2] = {c[0].z, c[1].z, c[2].z};
        return m;
    }
};

}  // namespace jovra
