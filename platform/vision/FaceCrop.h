#pragma once

#include "tracking/FaceRegions.h"

#include <cstddef>
#include <cstdint>

namespace jovra {

// A square window onto a camera frame, turned and scaled so that a face appears
// upright and at one size whatever its size and roll in the frame: crop pixel
// (x, y) shows the frame's point origin + x * u + y * v.
struct FaceCrop {
    ImagePoint origin;
    ImagePoint u;  // frame pixels per crop pixel along the crop's x axis
    ImagePoint v;  // along its y axis; u turned a quarter clockwise

    // The crop whose pixels (boxLeft, boxLeft) and (boxLeft + boxSide, boxLeft)
    // show the frame's points `topLeft` and `topRight`.
    static FaceCrop through(ImagePoint topLeft, ImagePoint topRight, double boxLeft, double boxSide);

    ImagePoint toFrame(double x, double y) const {
        return {origin.x + x * u.x + y * v.x, origin.y + x * u.y + y * v.y};
    }
    double scale() const;  // frame pixels per crop pixel

    // Fills side x side pixels of `out` (rows `outStride` bytes apart), bilinear.
    // Points off the frame take the nearest edge pixel. With `average`, a crop that
    // shrinks the face averages four samples per pixel, so fine texture does not
    // alias into the gradients a detector reads.
    void sample(const GrayImage& frame, int side, std::uint8_t* out, std::ptrdiff_t outStride, bool average) const;

    // The value crop pixel (x, y) takes in sample() without `average`, read
    // alone: a reader that needs a few thousand scattered pixels of a crop fetches
    // only those from the frame.
    std::uint8_t at(const GrayImage& frame, int x, int y) const;
};

}  // namespace jovra
