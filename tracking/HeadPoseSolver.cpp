#include "tracking/HeadPoseSolver.h"

#include <cmath>

namespace jovra {

namespace {

constexpr double kNearestDepth = 0.001;     // metres; a point this close is behind or at the camera
constexpr double kOuterEyeDistance = 0.09;  // metres between the model's outer eye corners
constexpr int kIterations = 8;
constexpr int kTries = 8;

double eyeSpanOf(std::span<const ImagePoint> p) { return std::hypot(p[3].x - p[0].x, p[3].y - p[0].y); }

// Sum of squared reprojection residuals; none when a point is not in front of the camera.
std::optional<double> cost(std::span<const ImagePoint> p, const Mat3& r, Vec3 t, double f, double cx, double cy) {
    double sum = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec3 c = r * HeadPoseSolver::faceModel[i] + t;
        if (c.z <= kNearestDepth) return std::nullopt;
        const double du = f * c.x / c.z + cx - p[i].x;
        const double dv = f * c.y / c.z + cy - p[i].y;
        sum += du * du + dv * dv;
    }
    if (!std::isfinite(sum)) return std::nullopt;
    return sum;
}

// Rotation of a rotation vector (Rodrigues).
Mat3 rotationOf(Vec3 w) {
    const double angle = length(w);
    Mat3 k;  // [w]x
    k.c[0] = {0, w.z, -w.y};
    k.c[1] = {-w.z, 0, w.x};
    k.c[2] = {w.y, -w.x, 0};
    Mat3 r;
    if (angle < 1e-12) {
        for (int i = 0; i < 3; ++i) r.c[i] = r.c[i] + k.c[i];
        return r;
    }
    const double a = std::sin(angle) / angle;
    const double b = (1 - std::cos(angle)) / (angle * angle);
    const Mat3 k2 = k * k;
    for (int i = 0; i < 3; ++i) r.c[i] = r.c[i] + a * k.c[i] + b * k2.c[i];
    return r;
}

Mat3 orthonormalised(const Mat3& m) {
    Mat3 r;
    r.c[0] = (1 / length(m.c[0])) * m.c[0];
    const Vec3 second = m.c[1] - dot(r.c[0], m.c[1]) * r.c[0];
    r.c[1] = (1 / length(second)) * second;
    r.c[2] = cross(r.c[0], r.c[1]);
    return r;
}

// Solves a·x = b by Gaussian elimination with partial pivoting.
std::optional<std::array<double, 6>> solve6(std::array<std::array<double, 6>, 6> a, std::array<double, 6> b) {
    for (int col = 0; col < 6; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 6; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        if (!(std::fabs(a[pivot][col]) > 1e-12)) return std::nullopt;
        std::swap(a[pivot], a[col]);
        std::swap(b[pivot], b[col]);
        for (int row = col + 1; row < 6; ++row) {
            const double factor = a[row][col] / a[col][col];
            for (int k = col; k < 6; ++k) a[row][k] -= factor * a[col][k];
            b[row] -= factor * b[col];
        }
    }
    std::array<double, 6> x{};
    for (int row = 5; row >= 0; --row) {
        double sum = b[row];
        for (int k = row + 1; k < 6; ++k) sum -= a[row][k] * x[k];
        x[row] = sum / a[row][row];
        if (!std::isfinite(x[row])) return std::nullopt;
    }
    return x;
}

}  // namespace

HeadPoseSolver::Start HeadPoseSolver::initialGuess(std::span<const ImagePoint> p, double f, double cx, double cy) {
    const double depth = f * kOuterEyeDistance / std::max(1.0, eyeSpanOf(p));
    const double mx = (p[1].x + p[2].x) * 0.5, my = (p[1].y + p[2].y) * 0.5;
    // Facing the camera straight: model y up and z out become camera y down and z in.
    return {Mat3::diagonal(1, -1, -1), {depth * (mx - cx) / f, depth * (my - cy) / f, depth}};
}

std::optional<HeadPoseSolver::Solution> HeadPoseSolver::refine(std::span<const ImagePoint> p, Start start,
                                                               int iterations, double f, double cx, double cy) {
    Mat3 r = start.rotation;
    Vec3 t = start.translation;
    auto current = cost(p, r, t, f, cx, cy);
    if (!current) return std::nullopt;

    double lambda = 0.001;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        std::array<std::array<double, 6>, 6> h{};
        std::array<double, 6> g{};
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vec3 q = r * faceModel[i];
            const Vec3 c = q + t;
            if (c.z <= kNearestDepth) return std::nullopt;
            const double iz = 1 / c.z;
            const double du = f * c.x * iz + cx - p[i].x;
            const double dv = f * c.y * iz + cy - p[i].y;
            // d(camera point)/d(omega) columns are e_k x q; d/dt is the identity.
            const Vec3 dw[3] = {{0, -q.z, q.y}, {q.z, 0, -q.x}, {-q.y, q.x, 0}};
            const Vec3 dt[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            double ju[6], jv[6];
            for (int k = 0; k < 6; ++k) {
                const Vec3 d = k < 3 ? dw[k] : dt[k - 3];
                ju[k] = f * iz * (d.x - c.x * iz * d.z);
                jv[k] = f * iz * (d.y - c.y * iz * d.z);
            }
            for (int a = 0; a < 6; ++a) {
                g[a] += ju[a] * du + jv[a] * dv;
                for (int b = 0; b < 6; ++b) h[a][b] += ju[a] * ju[b] + jv[a] * jv[b];
            }
        }

        bool accepted = false;
        std::array<double, 6> step{};
        for (int attempt = 0; attempt < kTries && !accepted; ++attempt) {
            auto damped = h;
            for (int k = 0; k < 6; ++k) damped[k][k] += (h[k][k] + 1e-9) * lambda;
            std::array<double, 6> rhs;
            for (int k = 0; k < 6; ++k) rhs[k] = -g[k];
            if (const auto delta = solve6(damped, rhs)) {
                const Mat3 r2 = rotationOf({(*delta)[0], (*delta)[1], (*delta)[2]}) * r;
                const Vec3 t2 = t + Vec3{(*delta)[3], (*delta)[4], (*delta)[5]};
                const auto next = cost(p, r2, t2, f, cx, cy);
                if (next && *next <= *current) {
                    r = r2;
                    t = t2;
                    current = next;
                    step = *delta;
                    accepted = true;
                    break;
                }
            }
            lambda *= 10;
        }
        if (!accepted) break;
        double norm = 0;
        for (double s : step) norm += s * s;
        if (std::sqrt(norm) < 1e-9) break;
        lambda = std::max(lambda * 0.3, 1e-7);
    }

    const double error = std::sqrt(*current / (2.0 * static_cast<double>(p.size())));
    if (!std::isfinite(error) || !(t.z > 0.05)) return std::nullopt;
    return Solution{orthonormalised(r), t, error};
}

std::optional<HeadPoseSolver::Solution> HeadPoseSolver::choose(const std::optional<Solution>& warm, double eyeSpan,
                                                               const std::function<std::optional<Solution>()>& fresh) {
    if (warm && !(warm->error > 0.05 * std::max(1.0, eyeSpan))) return warm;
    auto again = fresh();
    if (again && (!warm || again->error < warm->error)) return again;
    return warm;
}

std::optional<HeadPoseSolver::Solution> HeadPoseSolver::solve(std::span<const ImagePoint> points, double f, double cx,
                                                              double cy) {
    if (points.size() != faceModel.size()) return std::nullopt;
    for (const auto& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;

    std::optional<Solution> warm;
    if (previous_) warm = refine(points, *previous_, kIterations, f, cx, cy);
    auto result = choose(warm, eyeSpanOf(points),
                         [&] { return refine(points, initialGuess(points, f, cx, cy), kIterations, f, cx, cy); });
    if (result)
        previous_ = Start{result->rotation, result->translation};
    else
        previous_.reset();
    return result;
}

}  // namespace jovra
