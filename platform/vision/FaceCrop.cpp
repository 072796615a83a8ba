#include "platform/vision/FaceCrop.h"

#include <algorithm>
#include <cmath>

namespace jovra {

namespace {

// Bilinear value at (x, y) in 1/256 steps, clamped to the frame.
inline int bilinear(const GrayImage& f, double x, double y) {
    x = std::clamp(x, 0.0, double(f.width - 1));
    y = std::clamp(y, 0.0, double(f.height - 1));
    const int x0 = std::min(int(x), f.width - 2), y0 = std::min(int(y), f.height - 2);
    const int ax = int((x - x0) * 256.0 + 0.5), ay = int((y - y0) * 256.0 + 0.5);
    const std::uint8_t* p = f.pixels + std::ptrdiff_t(y0) * f.stride + x0;
    const int top = p[0] * (256 - ax) + p[1] * ax;
    const int bottom = p[f.stride] * (256 - ax) + p[f.stride + 1] * ax;
    return (top * (256 - ay) + bottom * ay) >> 8;  // value * 256
}

// d in 1/65536 steps, rounded half away from zero as lround does, without the
// library call: at() takes four of these for every pixel it reads.
inline std::int32_t fixed(double d) { return std::int32_t(d * 65536.0 + (d < 0 ? -0.5 : 0.5)); }

// Bilinear value * 65536 at (x, y), given in 1/65536 pixels and inside the frame.
inline int tap(const GrayImage& f, std::int32_t x, std::int32_t y) {
    const std::ptrdiff_t stride = f.stride;
    const std::uint8_t* p = f.pixels + std::ptrdiff_t(y >> 16) * stride + (x >> 16);
    const int ax = (x >> 8) & 255, ay = (y >> 8) & 255;
    const int top = p[0] * (256 - ax) + p[1] * ax;
    const int bottom = p[stride] * (256 - ax) + p[stride + 1] * ax;
    return top * (256 - ay) + bottom * ay;
}

}  // namespace

FaceCrop FaceCrop::through(ImagePoint topLeft, ImagePoint topRight, double boxLeft, double boxSide) {
    const ImagePoint u{(topRight.x - topLeft.x) / boxSide, (topRight.y - topLeft.y) / boxSide};
    const ImagePoint v{-u.y, u.x};
    return {{topLeft.x - boxLeft * (u.x + v.x), topLeft.y - boxLeft * (u.y + v.y)}, u, v};
}

double FaceCrop::scale() const { return std::hypot(u.x, u.y); }

void FaceCrop::sample(const GrayImage& frame, int side, std::uint8_t* out, std::ptrdiff_t outStride,
                      bool average) const {
    if (!frame.pixels || frame.width < 2 || frame.height < 2) {
        for (int r = 0; r < side; ++r) std::fill(out + r * outStride, out + r * outStride + side, std::uint8_t(0));
        return;
    }
    average = average && scale() > 1.5;
    // Four taps a quarter of a crop pixel off the centre along both axes.
    const double qx0 = 0.25 * (u.x + v.x), qy0 = 0.25 * (u.y + v.y);
    const double qx1 = 0.25 * (u.x - v.x), qy1 = 0.25 * (u.y - v.y);
    const double reach = average ? std::max(std::fabs(qx0) + std::fabs(qx1), std::fabs(qy0) + std::fabs(qy1)) : 0;
    // When every tap lands inside the frame (the usual case), steps in 1/65536
    // pixels with no clamping; the crop is affine, so its corners bound it.
    bool inside = true;
    for (const ImagePoint& p : {toFrame(0, 0), toFrame(side - 1, 0), toFrame(0, side - 1), toFrame(side - 1, side - 1)})
        inside = inside && p.x - reach >= 0 && p.y - reach >= 0 && p.x + reach < frame.width - 1 &&
                 p.y + reach < frame.height - 1;
    if (inside) {
        const std::int32_t ux = fixed(u.x), uy = fixed(u.y);
        const auto tap = [&](std::int32_t x, std::int32_t y) { return jovra::tap(frame, x, y); };
        const std::int32_t ax0 = fixed(qx0), ay0 = fixed(qy0), ax1 = fixed(qx1), ay1 = fixed(qy1);
        for (int r = 0; r < side; ++r) {
            std::uint8_t* row = out + r * outStride;
            std::int32_t x = fixed(origin.x + r * v.x), y = fixed(origin.y + r * v.y);
            if (average)
                for (int c = 0; c < side; ++c, x += ux, y += uy)
                    row[c] = std::uint8_t((tap(x - ax0, y - ay0) + tap(x + ax0, y + ay0) + tap(x - ax1, y - ay1) +
                                           tap(x + ax1, y + ay1) + (1 << 17)) >>
                                          18);
            else
                for (int c = 0; c < side; ++c, x += ux, y += uy) row[c] = std::uint8_t((tap(x, y) + (1 << 15)) >> 16);
        }
        return;
    }
    for (int r = 0; r < side; ++r) {
        std::uint8_t* row = out + r * outStride;
        double x = origin.x + r * v.x, y = origin.y + r * v.y;
        for (int c = 0; c < side; ++c, x += u.x, y += u.y) {
            int value;
            if (average)
                value = (bilinear(frame, x - qx0, y - qy0) + bilinear(frame, x + qx0, y + qy0) +
                         bilinear(frame, x - qx1, y - qy1) + bilinear(frame, x + qx1, y + qy1) + 512) >>
                        10;
            else
                value = (bilinear(frame, x, y) + 128) >> 8;
            row[c] = std::uint8_t(std::min(value, 255));
        }
    }
}

std::uint8_t FaceCrop::at(const GrayImage& frame, int x, int y) const {
    if (!frame.pixels || frame.width < 2 || frame.height < 2) return 0;
    const ImagePoint p = toFrame(x, y);
    if (p.x >= 0 && p.y >= 0 && p.x < frame.width - 1 && p.y < frame.height - 1) {
        // The same 1/65536 steps as sample() takes along a row.
        const std::int32_t fx = fixed(origin.x + y * v.x) + x * fixed(u.x);
        const std::int32_t fy = fixed(origin.y + y * v.y) + x * fixed(u.y);
        if (fx >= 0 && fy >= 0 && (fx >> 16) < frame.width - 1 && (fy >> 16) < frame.height - 1)
            return std::uint8_t((tap(frame, fx, fy) + (1 << 15)) >> 16);
    }
    return std::uint8_t(std::min((bilinear(frame, p.x, p.y) + 128) >> 8, 255));
}

}  // namespace jovra
