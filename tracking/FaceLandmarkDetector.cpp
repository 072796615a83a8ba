#include "tracking/FaceLandmarkDetector.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace jovra {

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

bool allFinite(const std::vector<ImagePoint>& points) {
    for (const auto& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

ImagePoint centroid(const std::vector<ImagePoint>& points) {
    double x = 0, y = 0;
    for (const auto& p : points) {
        x += p.x;
        y += p.y;
    }
    const double n = static_cast<double>(points.size());
    return {x / n, y / n};
}

// The points with the smallest and the largest projection on (ux, uy); the first one wins a tie.
std::pair<ImagePoint, ImagePoint> extremes(const std::vector<ImagePoint>& points, double ux, double uy) {
    ImagePoint low = points.front(), high = points.front();
    double lowDot = low.x * ux + low.y * uy, highDot = lowDot;
    for (const auto& p : points) {
        const double d = p.x * ux + p.y * uy;
        if (d < lowDot) {
            lowDot = d;
            low = p;
        }
        if (d > highDot) {
            highDot = d;
            high = p;
        }
    }
    return {low, high};
}

}  // namespace

FaceLandmarkDetector::FaceLandmarkDetector(std::shared_ptr<FaceRegions> regions) : regions_(std::move(regions)) {}

std::optional<std::array<ImagePoint, 8>> FaceLandmarkDetector::reduce(const FaceRegionPoints& r) {
    if (r.leftEye.size() < 4 || r.rightEye.size() < 4 || r.outerLips.size() < 4 || r.noseCrest.empty() ||
        r.nose.empty())
        return std::nullopt;
    for (const auto* region : {&r.leftEye, &r.rightEye, &r.noseCrest, &r.nose, &r.outerLips})
        if (!allFinite(*region)) return std::nullopt;

    // Order the eyes by where they are in the image, not by which eye the library
    // says they are, so a mirrored camera still yields left-to-right points.
    const ImagePoint leftCentre = centroid(r.leftEye), rightCentre = centroid(r.rightEye);
    const bool leftEyeOnImageLeft = leftCentre.x <= rightCentre.x;
    const auto& imageLeftEye = leftEyeOnImageLeft ? r.leftEye : r.rightEye;
    const auto& imageRightEye = leftEyeOnImageLeft ? r.rightEye : r.leftEye;
    const ImagePoint a = leftEyeOnImageLeft ? leftCentre : rightCentre;
    const ImagePoint b = leftEyeOnImageLeft ? rightCentre : leftCentre;
    double ux = b.x - a.x, uy = b.y - a.y;
    const double span = std::hypot(ux, uy);
    if (!(span > 1.0)) return std::nullopt;
    ux /= span;
    uy /= span;

    const auto [outerLeft, innerLeft] = extremes(imageLeftEye, ux, uy);
    const auto [innerRight, outerRight] = extremes(imageRightEye, ux, uy);
    const auto [mouthLeft, mouthRight] = extremes(r.outerLips, ux, uy);
    return std::array<ImagePoint, 8>{outerLeft,        innerLeft, innerRight, outerRight, centroid(r.noseCrest),
                                     centroid(r.nose), mouthLeft, mouthRight};
}

std::optional<FaceMeasurement> FaceLandmarkDetector::detect(const GrayImage& image) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const std::vector<FaceBox> faces = regions_->findFaces(image);
    if (faces.empty()) return std::nullopt;
    const FaceBox* largest = &faces.front();
    for (const auto& face : faces)
        if (face.width * face.height > largest->width * largest->height) largest = &face;

    const auto t1 = Clock::now();
    const std::optional<FaceRegionPoints> found = regions_->regions(image, *largest);
    if (!found) return std::nullopt;
    const auto t2 = Clock::now();
    const auto points = reduce(*found);
    if (!points) return std::nullopt;

    FaceMeasurement m;
    m.points = *points;
    m.imageWidth = image.width;
    m.imageHeight = image.height;
    m.outerEyeSpan = std::hypot(m.points[3].x - m.points[0].x, m.points[3].y - m.points[0].y);
    m.landmarkConfidence = found->confidence;
    m.detectionMs = millisecondsSince(t0, t1);
    m.landmarksMs = millisecondsSince(t1, t2);
    return m;
}

}  // namespace jovra
