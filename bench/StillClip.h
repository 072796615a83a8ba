#pragma once

// A still clip for the tracking benchmarks: one face photo placed in a 1280x720
// luminance frame at a chosen face size and in-plane turn, repeated with a little
// sensor noise so that no two frames are the same.
#include "platform/vision/FaceCrop.h"

#include <QImage>
#include <dlib/image_processing/frontal_face_detector.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jovra::bench {

struct Photo {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    GrayImage image() const { return {pixels.data(), width, height, width}; }
};

inline std::optional<Photo> loadPhoto(const std::string& path) {
    const QImage grey = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull()) return std::nullopt;
    Photo p{std::vector<std::uint8_t>(std::size_t(grey.width()) * grey.height()), grey.width(), grey.height()};
    for (int y = 0; y < grey.height(); ++y)
        std::copy_n(grey.constScanLine(y), grey.width(), p.pixels.begin() + std::ptrdiff_t(y) * grey.width());
    return p;
}

// The largest face the stock detector finds in the photo (scaled up twice first,
// the photos' faces being small), in photo pixels.
inline std::optional<FaceBox> stockFaceOf(const Photo& photo) {
    dlib::array2d<unsigned char> image(photo.height, photo.width);
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x) image[y][x] = photo.pixels[std::size_t(y) * photo.width + x];
    dlib::pyramid_up(image);
    const auto faces = dlib::get_frontal_face_detector()(image);
    if (faces.empty()) return std::nullopt;
    const auto& r =
        *std::max_element(faces.begin(), faces.end(), [](const auto& a, const auto& b) { return a.area() < b.area(); });
    return FaceBox{r.left() / 2.0, r.top() / 2.0, r.width() / 2.0, r.height() / 2.0};
}

// `frames` frames with the face's box `faceHeight` px tall at the frame's centre,
// turned by `rollDegrees` (clockwise on screen), on a mid-grey background.
inline std::vector<std::vector<std::uint8_t>> stillClip(const Photo& photo, const FaceBox& face, double faceHeight,
                                                        double rollDegrees, int frames) {
    const double scale = face.height / faceHeight;  // photo pixels per frame pixel
    const double a = rollDegrees * M_PI / 180.0;
    const double cx = face.x + face.width / 2, cy = face.y + face.height / 2;
    // Frame pixel (x, y) shows photo point centre + R(-a) * ((x, y) - frame centre) * scale.
    FaceCrop crop;
    crop.u = {scale * std::cos(a), -scale * std::sin(a)};
    crop.v = {scale * std::sin(a), scale * std::cos(a)};
    crop.origin = {cx - 640 * crop.u.x - 360 * crop.v.x, cy - 640 * crop.u.y - 360 * crop.v.y};
    std::vector<std::uint8_t> base(1280 * 720, 128);
    // The crop sampler fills a square: sample a 1280 square and keep the middle rows.
    std::vector<std::uint8_t> square(1280 * 1280);
    FaceCrop shifted = crop;
    shifted.origin = crop.toFrame(0, -280);
    shifted.sample(photo.image(), 1280, square.data(), 1280, true);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const ImagePoint p = crop.toFrame(x, y);
            if (p.x >= 0 && p.y >= 0 && p.x <= photo.width - 1 && p.y <= photo.height - 1)
                base[std::size_t(y) * 1280 + x] = square[std::size_t(y + 280) * 1280 + x];
        }
    std::uint32_t state = 7;  // xorshift: fast enough for a million pixels a frame
    std::vector<std::vector<std::uint8_t>> clip(frames, base);
    for (auto& frame : clip)
        for (auto& v : frame) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            v = std::uint8_t(std::clamp(int(v) + int(state % 5) - 2, 0, 255));
        }
    return clip;
}

}  // namespace jovra::bench
