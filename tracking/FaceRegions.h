#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jovra {

// Image pixels, origin at the top-left corner, y downwards.
struct ImagePoint {
    double x = 0;
    double y = 0;
    bool operator==(const ImagePoint&) const = default;
};

// A borrowed 8-bit luminance plane (the Y plane of an NV12 camera frame). The
// frame's owner keeps the pixels alive for the duration of the call.
struct GrayImage {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;  // bytes from one row to the next
};

// A face rectangle in image pixels (top-left origin).
struct FaceBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const FaceBox&) const = default;
};

// The landmark regions of one face, in image pixels with a top-left origin.
// `leftEye` is the person's own left eye, which an unmirrored camera shows on the
// image's right; the detector does not rely on that and orders eyes by position.
struct FaceRegionPoints {
    std::vector<ImagePoint> leftEye;
    std::vector<ImagePoint> rightEye;
    std::vector<ImagePoint> noseCrest;
    std::vector<ImagePoint> nose;
    std::vector<ImagePoint> outerLips;
    float confidence = 0;  // 0...1
};

// What the landmark detector needs from a face-finding library. Called on one
// thread (the video queue), once per frame: `findFaces` first, then `regions`
// for at most one of the boxes it returned.
class FaceRegions {
public:
    virtual ~FaceRegions() = default;

    // Face rectangles in the image; empty when there is none (or the library is
    // not ready yet).
    virtual std::vector<FaceBox> findFaces(const GrayImage& image) = 0;

    // The five landmark regions of the face in `box`; none when they cannot be found.
    virtual std::optional<FaceRegionPoints> regions(const GrayImage& image, const FaceBox& box) = 0;

    // The last landmarks were not usable (the pose was rejected): search the next
    // frame afresh instead of following them.
    virtual void refind() {}

    // Why no face can ever be found (a missing model), as a sentence for the user.
    virtual std::optional<std::string> unavailable() const { return std::nullopt; }
};

}  // namespace jovra
