#include "platform/vision/DlibFaceRegions.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/serialize.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace jovra {

namespace {

// A borrowed luminance plane seen through dlib's generic image interface, so the
// shape predictor reads the camera frame in place instead of a copy.
struct PlaneView {
    const std::uint8_t* pixels = nullptr;
    long rows = 0;
    long columns = 0;
    long stride = 0;
};

long num_rows(const PlaneView& v) { return v.rows; }
long num_columns(const PlaneView& v) { return v.columns; }
const void* image_data(const PlaneView& v) { return v.pixels; }
long width_step(const PlaneView& v) { return v.stride; }

}  // namespace
}  // namespace jovra

namespace dlib {
template <>
struct image_traits<jovra::PlaneView> {
    typedef unsigned char pixel_type;
};
}  // namespace dlib

namespace jovra {

namespace {

// Full detection runs on a 0.6 scale frame: on 768x432 the detector's 80 px window
// finds faces of about 135 px and up in a 1280x720 frame, a pilot up to about a metre
// from the camera, at a third of the full frame's cost.
constexpr double kFullScale = 0.6;
// While following a face the detector looks at a square 1.6 face sizes wide,
// scaled so that the face is about 100 px there, over three pyramid levels
// (100, 83, 69 px): enough for the face to grow or shrink a little between frames.
constexpr double kRegionFactor = 1.6;
constexpr double kRegionFacePixels = 100.0;
constexpr unsigned long kRegionPyramidLevels = 3;
// The region keeps a face it scores a little under the detector's own threshold:
// a turned head drops the score before the landmarks stop being usable.
constexpr double kRegionThresholdAdjust = -0.4;

struct Rect {
    double x0, y0, x1, y1;
};

// Area-averages the source rectangle (sx, sy, sw, sh) of `image` into `out`
// (ow x oh). Every output pixel is the mean of the source pixels it covers.
void downscale(const GrayImage& image, double sx, double sy, double sw, double sh, long ow, long oh,
               dlib::array2d<unsigned char>& out, std::vector<int>& columnStart, std::vector<int>& columnEnd) {
    out.set_size(oh, ow);
    const double fx = sw / double(ow), fy = sh / double(oh);
    columnStart.resize(ow);
    columnEnd.resize(ow);
    for (long c = 0; c < ow; ++c) {
        int a = int(std::floor(sx + c * fx)), b = int(std::ceil(sx + (c + 1) * fx));
        a = std::clamp(a, 0, image.width - 1);
        b = std::clamp(b, a + 1, image.width);
        columnStart[c] = a;
        columnEnd[c] = b;
    }
    for (long r = 0; r < oh; ++r) {
        int a = int(std::floor(sy + r * fy)), b = int(std::ceil(sy + (r + 1) * fy));
        a = std::clamp(a, 0, image.height - 1);
        b = std::clamp(b, a + 1, image.height);
        unsigned char* dst = &out[r][0];
        for (long c = 0; c < ow; ++c) {
            unsigned sum = 0;
            for (int y = a; y < b; ++y) {
                const std::uint8_t* row = image.pixels + std::ptrdiff_t(y) * image.stride;
                for (int x = columnStart[c]; x < columnEnd[c]; ++x) sum += row[x];
            }
            const unsigned count = unsigned((b - a) * (columnEnd[c] - columnStart[c]));
            dst[c] = static_cast<unsigned char>((sum + count / 2) / count);
        }
    }
}

std::vector<ImagePoint> pointsOf(const dlib::full_object_detection& shape, unsigned long first, unsigned long last) {
    std::vector<ImagePoint> points;
    for (unsigned long i = first; i <= last; ++i)
        points.push_back({double(shape.part(i).x()), double(shape.part(i).y())});
    return points;
}

}  // namespace

struct DlibFaceRegions::Impl {
    dlib::frontal_face_detector fullDetector = dlib::get_frontal_face_detector();
    dlib::frontal_face_detector regionDetector;
    dlib::shape_predictor predictor;

    std::atomic<ModelState> state{ModelState::loading};
    mutable std::mutex loadMutex;
    mutable std::condition_variable loaded;
    std::thread loader;

    dlib::array2d<unsigned char> scaled;
    std::vector<int> columnStart, columnEnd;
    std::vector<dlib::rect_detection> detections;
    // Bounds of the last face's landmarks: where to look in the next frame.
    std::optional<Rect> followed;
    // Boxes handed out by the last findFaces with their detector scores.
    std::vector<std::pair<FaceBox, double>> found;

    Impl() {
        // The same detector limited to the few pyramid levels a followed face can need.
        dlib::frontal_face_detector::image_scanner_type scanner;
        scanner.copy_configuration(fullDetector.get_scanner());
        scanner.set_max_pyramid_levels(kRegionPyramidLevels);
        std::vector<dlib::frontal_face_detector::feature_vector_type> weights;
        for (unsigned long i = 0; i < fullDetector.num_detectors(); ++i) weights.push_back(fullDetector.get_w(i));
        regionDetector = dlib::frontal_face_detector(scanner, fullDetector.get_overlap_tester(), weights);
    }

    void detectIn(const GrayImage& image, double sx, double sy, double sw, double sh, double scale,
                  dlib::frontal_face_detector& detector, double adjust) {
        const long ow = std::max(1L, std::lround(sw * scale)), oh = std::max(1L, std::lround(sh * scale));
        downscale(image, sx, sy, sw, sh, ow, oh, scaled, columnStart, columnEnd);
        detections.clear();
        detector(scaled, detections, adjust);
        const double kx = sw / double(ow), ky = sh / double(oh);
        for (const auto& d : detections) {
            const auto& r = d.rect;
            FaceBox box{sx + r.left() * kx, sy + r.top() * ky, r.width() * kx, r.height() * ky};
            found.emplace_back(box, d.detection_confidence);
        }
    }
};

DlibFaceRegions::DlibFaceRegions(std::string modelPath) : impl_(std::make_unique<Impl>()) {
    Impl* impl = impl_.get();
    impl->loader = std::thread([impl, path = std::move(modelPath)] {
        ModelState result = ModelState::ready;
        try {
            dlib::deserialize(path) >> impl->predictor;
            if (impl->predictor.num_parts() != 68) result = ModelState::failed;
        } catch (...) {
            result = ModelState::failed;
        }
        {
            std::lock_guard lock(impl->loadMutex);
            impl->state.store(result, std::memory_order_release);
        }
        impl->loaded.notify_all();
    });
}

DlibFaceRegions::~DlibFaceRegions() {
    if (impl_->loader.joinable()) impl_->loader.join();
}

DlibFaceRegions::ModelState DlibFaceRegions::modelState() const { return impl_->state.load(std::memory_order_acquire); }

bool DlibFaceRegions::waitForModel() const {
    std::unique_lock lock(impl_->loadMutex);
    impl_->loaded.wait(lock, [&] { return impl_->state.load(std::memory_order_acquire) != ModelState::loading; });
    return impl_->state.load(std::memory_order_acquire) == ModelState::ready;
}

float DlibFaceRegions::confidenceForScore(double score) {
    if (!std::isfinite(score)) return 0;
    return float(std::clamp(0.5 + score * 0.5, 0.0, 1.0));
}

std::vector<FaceBox> DlibFaceRegions::findFaces(const GrayImage& image) {
    Impl& d = *impl_;
    d.found.clear();
    if (modelState() != ModelState::ready || !image.pixels || image.width < 2 || image.height < 2) return {};

    if (d.followed) {
        const Rect& f = *d.followed;
        const double size = std::max(f.x1 - f.x0, f.y1 - f.y0);
        const double side = size * kRegionFactor;
        const double cx = (f.x0 + f.x1) * 0.5, cy = (f.y0 + f.y1) * 0.5;
        const double x0 = std::max(0.0, cx - side * 0.5), y0 = std::max(0.0, cy - side * 0.5);
        const double x1 = std::min(double(image.width), cx + side * 0.5);
        const double y1 = std::min(double(image.height), cy + side * 0.5);
        if (size > 1 && x1 - x0 >= 1 && y1 - y0 >= 1) {
            const double scale = std::min(1.0, kRegionFacePixels / size);
            d.detectIn(image, x0, y0, x1 - x0, y1 - y0, scale, d.regionDetector, kRegionThresholdAdjust);
        }
        if (d.found.size() > 1) {
            // Only the followed face matters: keep the strongest one.
            auto best = std::max_element(d.found.begin(), d.found.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
            d.found = {*best};
        }
        if (d.found.empty()) d.followed.reset();
    }
    if (d.found.empty()) d.detectIn(image, 0, 0, image.width, image.height, kFullScale, d.fullDetector, 0.0);

    std::vector<FaceBox> boxes;
    for (const auto& [box, score] : d.found) boxes.push_back(box);
    return boxes;
}

std::optional<FaceRegionPoints> DlibFaceRegions::regions(const GrayImage& image, const FaceBox& box) {
    Impl& d = *impl_;
    if (modelState() != ModelState::ready || !image.pixels) return std::nullopt;
    double score = 0;
    bool known = false;
    for (const auto& [b, s] : d.found)
        if (b == box) {
            score = s;
            known = true;
        }
    if (!known) return std::nullopt;

    const PlaneView view{image.pixels, image.height, image.width, long(image.stride)};
    const dlib::rectangle rect(std::lround(box.x), std::lround(box.y), std::lround(box.x + box.width) - 1,
                               std::lround(box.y + box.height) - 1);
    const dlib::full_object_detection shape = d.predictor(view, rect);
    if (shape.num_parts() != 68) return std::nullopt;

    Rect bounds{1e300, 1e300, -1e300, -1e300};
    for (unsigned long i = 0; i < shape.num_parts(); ++i) {
        bounds.x0 = std::min(bounds.x0, double(shape.part(i).x()));
        bounds.y0 = std::min(bounds.y0, double(shape.part(i).y()));
        bounds.x1 = std::max(bounds.x1, double(shape.part(i).x()));
        bounds.y1 = std::max(bounds.y1, double(shape.part(i).y()));
    }
    d.followed = bounds;

    FaceRegionPoints r;
    r.rightEye = pointsOf(shape, 36, 41);  // the person's right eye
    r.leftEye = pointsOf(shape, 42, 47);
    // The crest is the lower bridge and the tip (29-30) and the nose adds the tip to
    // the nostrils (30-35): of the choices we measured this fits the face model best
    // (median fit 0.017 of the eye span on our face clip, against 0.031 for the
    // whole bridge 27-30 with the nostrils 31-35).
    r.noseCrest = pointsOf(shape, 29, 30);
    r.nose = pointsOf(shape, 30, 35);
    r.outerLips = pointsOf(shape, 48, 59);
    r.confidence = confidenceForScore(score);
    return r;
}

}  // namespace jovra
