#include "platform/vision/DlibFaceRegions.h"

#include "platform/vision/FaceCrop.h"
#include "sys/text/EscapedControls.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/serialize.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace jovra {

namespace {

// Full detection runs on a 0.6 scale frame: on 768x432 the detector's 80 px window
// finds faces of about 135 px and up in a 1280x720 frame, a pilot up to about a metre
// from the camera, at a third of the full frame's cost.
constexpr double kFullScale = 0.6;
// A followed face is checked in a crop turned and scaled so that the box the last
// landmarks imply fills the detector's 80 px window, with room for the face to have
// moved a tenth of its size since (one cell of the detector's features: 18 px a
// frame for a 180 px face, faster than a head turns in view). The check runs on
// every followed frame, so its crop is no larger than that.
constexpr double kCheckBox = 80;
constexpr double kCheckMargin = 8;
constexpr int kCheckSide = 96;
// The check keeps a face it scores a little under the detector's own threshold:
// a turned head drops the score before the landmarks stop being usable.
constexpr double kCheckThresholdAdjust = -0.4;
// The predictor reads a crop in which the face box is 128 px, whatever the face's
// size in the frame, so its cost does not follow the face's size; the crop is
// never filled, its pixels are read from the frame as the trees ask for them.
constexpr double kShapeBox = 128;
constexpr double kShapeMargin = 32;
constexpr int kShapeSide = 192;
// Every so many followed frames the whole frame is searched again, in case a
// larger face has come into view.
constexpr int kFullSearchEvery = 300;

// dlib's 68-point model, read from its file and run as dlib's shape predictor runs
// it, with two differences. The points keep their fractions of a pixel: the crop
// is smaller than the face, and whole crop pixels would be coarse. And the leaves
// are stored as 8-bit steps of their tree's largest value, contiguous: a frame
// reads one leaf of each of 7500 trees, and between camera frames the table has
// left the cache, so its size is the predictor's cost (17 MB instead of 65 MB).
// The rounding, 1/254 of a tree's largest leaf, moved the fits of our face set
// by less than 0.001.
struct LandmarkModel {
    struct Stopped {};
    struct Split {
        std::uint16_t first = 0, second = 0;
        float threshold = 0;
    };
    static constexpr long kParts = 68;

    dlib::matrix<float, 0, 1> initialShape;
    std::size_t splitsPerTree = 0;
    std::vector<std::size_t> treesPerLevel;
    std::vector<Split> splits;
    std::vector<float> leafScale;  // one per tree
    std::vector<std::int8_t> leaves;
    std::vector<std::vector<unsigned long>> anchors;
    std::vector<std::vector<dlib::vector<float, 2>>> deltas;

    // Throws when the file is missing, short or not a 68-point model, or when
    // `stop` is set (quit while loading). Trees are read one at a time, so loading
    // never holds the model twice.
    void load(const std::string& path, const std::atomic<bool>& stop) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw dlib::serialization_error("cannot open " + path);
        int version = 0;
        dlib::deserialize(version, in);
        if (version != 1) throw dlib::serialization_error("unknown shape predictor version");
        dlib::deserialize(initialShape, in);
        if (initialShape.size() != 2 * kParts) throw dlib::serialization_error("not a 68-point model");
        unsigned long levels = 0;
        dlib::deserialize(levels, in);
        dlib::impl::regression_tree tree;
        for (unsigned long level = 0; level < levels; ++level) {
            unsigned long trees = 0;
            dlib::deserialize(trees, in);
            treesPerLevel.push_back(trees);
            for (unsigned long t = 0; t < trees; ++t) {
                if (stop.load(std::memory_order_relaxed)) throw Stopped();
                deserialize(tree, in);  // dlib declares it beside the type
                add(tree);
            }
        }
        dlib::deserialize(anchors, in);
        dlib::deserialize(deltas, in);
        if (anchors.size() != levels || deltas.size() != levels) throw dlib::serialization_error("bad model");
        for (unsigned long level = 0; level < levels; ++level) {
            if (anchors[level].size() != deltas[level].size()) throw dlib::serialization_error("bad model");
            for (unsigned long a : anchors[level])
                if (a >= kParts) throw dlib::serialization_error("bad anchor");
        }
    }

    void add(const dlib::impl::regression_tree& tree) {
        if (splits.empty()) splitsPerTree = tree.splits.size();
        if (tree.splits.size() != splitsPerTree || tree.leaf_values.size() != splitsPerTree + 1)
            throw dlib::serialization_error("trees of different sizes");
        for (const auto& s : tree.splits) {
            if (s.idx1 > 0xffff || s.idx2 > 0xffff) throw dlib::serialization_error("bad split");
            splits.push_back({std::uint16_t(s.idx1), std::uint16_t(s.idx2), s.thresh});
        }
        float largest = 0;
        for (const auto& leaf : tree.leaf_values) {
            if (leaf.size() != 2 * kParts) throw dlib::serialization_error("bad leaf");
            largest = std::max(largest, dlib::max(dlib::abs(leaf)));
        }
        const float scale = largest > 0 ? largest / 127.0f : 1.0f;
        leafScale.push_back(scale);
        for (const auto& leaf : tree.leaf_values)
            for (long i = 0; i < 2 * kParts; ++i) leaves.push_back(std::int8_t(std::lround(leaf(i) / scale)));
    }

    // The points, in the pixels of a side x side crop, for the face box `rect` in
    // it; pixelAt(x, y) reads a crop pixel. Only the pixels the trees compare are
    // read (500 a level), as dlib's feature extraction picks them.
    template <typename PixelAt>
    void predict(const PixelAt& pixelAt, long side, const dlib::rectangle& rect, std::vector<ImagePoint>& points,
                 std::vector<float>& features, dlib::matrix<float, 0, 1>& shape,
                 std::vector<std::size_t>& chosen) const {
        shape = initialShape;
        const std::size_t leavesPerTree = splitsPerTree + 1, leafSize = 2 * kParts;
        const dlib::point_transform_affine toCrop = dlib::impl::unnormalizing_tform(rect);
        std::size_t tree = 0;
        for (std::size_t level = 0; level < treesPerLevel.size(); ++level) {
            const dlib::matrix<float, 2, 2> turn =
                dlib::matrix_cast<float>(dlib::impl::find_tform_between_shapes(initialShape, shape).get_m());
            features.resize(deltas[level].size());
            for (std::size_t i = 0; i < features.size(); ++i) {
                const dlib::point p = toCrop(turn * deltas[level][i] + dlib::impl::location(shape, anchors[level][i]));
                const bool inside = p.x() >= 0 && p.y() >= 0 && p.x() < side && p.y() < side;
                features[i] = inside ? float(pixelAt(int(p.x()), int(p.y()))) : 0.0f;
            }
            // Every leaf first, then the sums: the leaf reads are what costs, and
            // knowing them all lets them be fetched ahead.
            const std::size_t trees = treesPerLevel[level];
            chosen.resize(trees);
            for (std::size_t t = 0; t < trees; ++t) {
                const Split* s = &splits[(tree + t) * splitsPerTree];
                std::size_t node = 0;
                while (node < splitsPerTree)
                    node = features[s[node].first] - features[s[node].second] > s[node].threshold ? 2 * node + 1
                                                                                                  : 2 * node + 2;
                chosen[t] = ((tree + t) * leavesPerTree + node - splitsPerTree) * leafSize;
            }
            float* sum = &shape(0);
            constexpr std::size_t kAhead = 8;
            for (std::size_t t = 0; t < trees; ++t) {
                if (t + kAhead < trees)
                    for (std::size_t b = 0; b < leafSize * sizeof(std::int8_t); b += 64)
                        __builtin_prefetch(reinterpret_cast<const char*>(&leaves[chosen[t + kAhead]]) + b);
                const std::int8_t* leaf = &leaves[chosen[t]];
                const float scale = leafScale[tree + t];
                for (std::size_t i = 0; i < leafSize; ++i) sum[i] += scale * float(leaf[i]);
            }
            tree += trees;
        }
        points.resize(kParts);
        for (long i = 0; i < kParts; ++i) {
            const dlib::vector<double, 2> p = toCrop(dlib::vector<double, 2>(shape(2 * i), shape(2 * i + 1)));
            points[i] = {p.x(), p.y()};
        }
    }
};

// The face box, as the predictor means it, from its top corners in the frame.
struct BoxEdge {
    ImagePoint topLeft;
    ImagePoint topRight;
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

// The stock detector at one scale, for faces already turned upright: its first
// `filters` filters of three (looking ahead, left, right); the two for rolled faces
// are left out.
dlib::frontal_face_detector uprightAtOneScale(const dlib::frontal_face_detector& stock, unsigned long filters) {
    dlib::frontal_face_detector::image_scanner_type scanner;
    scanner.copy_configuration(stock.get_scanner());
    scanner.set_max_pyramid_levels(1);
    std::vector<dlib::frontal_face_detector::feature_vector_type> weights;
    for (unsigned long i = 0; i < std::min(filters, stock.num_detectors()); ++i) weights.push_back(stock.get_w(i));
    return dlib::frontal_face_detector(scanner, stock.get_overlap_tester(), weights);
}

std::vector<ImagePoint> slice(const std::vector<ImagePoint>& points, std::size_t first, std::size_t last) {
    return {points.begin() + std::ptrdiff_t(first), points.begin() + std::ptrdiff_t(last) + 1};
}

}  // namespace

struct DlibFaceRegions::Impl {
    // Both made off the caller's thread: the stock detector alone takes half a
    // second to unpack, which must not hold up whoever makes this object.
    dlib::frontal_face_detector fullDetector;
    dlib::frontal_face_detector checkDetector;
    dlib::frontal_face_detector frontalCheck;
    LandmarkModel model;
    std::string modelPath;

    std::atomic<ModelState> state{ModelState::loading};
    std::atomic<bool> stopping{false};
    // dlib's unpacking cannot be stopped part-way, so it runs on a thread that owns
    // what it makes: quitting during it does not wait for it.
    struct Unpacked {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<dlib::frontal_face_detector> detector;
        bool failed = false;
    };
    std::shared_ptr<Unpacked> unpacked = std::make_shared<Unpacked>();
    mutable std::mutex loadMutex;
    mutable std::condition_variable loaded;
    std::thread loader;

    dlib::array2d<unsigned char> scaled, checkCrop;
    std::vector<int> columnStart, columnEnd;
    std::vector<dlib::rect_detection> detections;
    std::vector<ImagePoint> points;
    std::vector<float> features;
    dlib::matrix<float, 0, 1> shape;
    std::vector<std::size_t> chosen;

    // The box the last face's landmarks imply: where to look in the next frame.
    std::optional<BoxEdge> followed;
    int followedFrames = 0;
    struct Found {
        FaceBox box;
        double score = 0;
        BoxEdge edge;
    };
    // Boxes handed out by the last findFaces with their detector scores.
    std::vector<Found> found;

    void detectEverywhere(const GrayImage& image) {
        const double sw = image.width, sh = image.height;
        const long ow = std::max(1L, std::lround(sw * kFullScale)), oh = std::max(1L, std::lround(sh * kFullScale));
        downscale(image, 0, 0, sw, sh, ow, oh, scaled, columnStart, columnEnd);
        detections.clear();
        fullDetector(scaled, detections, 0.0);
        const double kx = sw / double(ow), ky = sh / double(oh);
        for (const auto& d : detections) {
            const auto& r = d.rect;
            const FaceBox box{r.left() * kx, r.top() * ky, r.width() * kx, r.height() * ky};
            const BoxEdge edge{{r.left() * kx, r.top() * ky}, {r.right() * kx, r.top() * ky}};
            found.push_back({box, d.detection_confidence, edge});
        }
        followedFrames = 0;
    }

    // Whether the followed face is still there, with its detector score.
    std::optional<double> check(const GrayImage& image, const BoxEdge& edge) {
        const FaceCrop crop = FaceCrop::through(edge.topLeft, edge.topRight, kCheckMargin, kCheckBox);
        checkCrop.set_size(kCheckSide, kCheckSide);
        crop.sample(image, kCheckSide, &checkCrop[0][0], checkCrop.width_step(), true);
        // The frontal filter alone settles a face looking at the screen, a third
        // of the work; a turned face is scored with all three.
        for (auto* detector : {&frontalCheck, &checkDetector}) {
            detections.clear();
            (*detector)(checkCrop, detections, kCheckThresholdAdjust);
            if (detections.empty()) continue;
            double best = detections.front().detection_confidence;
            for (const auto& d : detections) best = std::max(best, d.detection_confidence);
            return best;
        }
        return std::nullopt;
    }

    void landmarks(const GrayImage& image, const BoxEdge& edge) {
        const FaceCrop crop = FaceCrop::through(edge.topLeft, edge.topRight, kShapeMargin, kShapeBox);
        // Single samples, as the predictor reads single pixels of a full-size frame.
        const auto pixelAt = [&](int x, int y) { return crop.at(image, x, y); };
        const long a = std::lround(kShapeMargin), b = std::lround(kShapeMargin + kShapeBox);
        model.predict(pixelAt, kShapeSide, dlib::rectangle(a, a, b, b), points, features, shape, chosen);
        for (auto& p : points) p = crop.toFrame(p.x, p.y);
    }

    // The box for which the model's mean shape lies closest to `points` (least
    // squares over turn, scale and shift), so that the next frame's predictor
    // starts where this one ended.
    BoxEdge boxOf(const std::vector<ImagePoint>& p) const {
        double ax = 0, ay = 0, bx = 0, by = 0;
        for (long i = 0; i < 68; ++i) {
            ax += initial(i).x;
            ay += initial(i).y;
            bx += p[i].x;
            by += p[i].y;
        }
        ax /= 68, ay /= 68, bx /= 68, by /= 68;
        double norm = 0, c = 0, s = 0;
        for (long i = 0; i < 68; ++i) {
            const double x = initial(i).x - ax, y = initial(i).y - ay, u = p[i].x - bx, v = p[i].y - by;
            norm += x * x + y * y;
            c += x * u + y * v;
            s += x * v - y * u;
        }
        c /= norm, s /= norm;
        const auto map = [&](double x, double y) {
            return ImagePoint{bx + c * (x - ax) - s * (y - ay), by + s * (x - ax) + c * (y - ay)};
        };
        return {map(0, 0), map(1, 0)};
    }

    ImagePoint initial(long i) const { return {model.initialShape(2 * i), model.initialShape(2 * i + 1)}; }
};

DlibFaceRegions::DlibFaceRegions(std::string modelPath) : impl_(std::make_unique<Impl>()) {
    Impl* impl = impl_.get();
    impl->modelPath = modelPath;
    std::thread([unpacked = impl->unpacked] {
        std::optional<dlib::frontal_face_detector> detector;
        try {
            detector = dlib::get_frontal_face_detector();
        } catch (...) {}
        std::lock_guard lock(unpacked->mutex);
        unpacked->failed = !detector;
        unpacked->detector = std::move(detector);
        unpacked->done.notify_all();
    }).detach();
    impl->loader = std::thread([impl, path = std::move(modelPath)] {
        ModelState result = ModelState::ready;
        try {
            impl->model.load(path, impl->stopping);
            Impl::Unpacked& u = *impl->unpacked;
            std::unique_lock lock(u.mutex);
            u.done.wait(lock, [&] { return u.detector || u.failed || impl->stopping; });
            if (impl->stopping) throw LandmarkModel::Stopped();
            if (!u.detector) throw std::runtime_error("the face detector could not be unpacked");
            impl->fullDetector = std::move(*u.detector);
            impl->checkDetector = uprightAtOneScale(impl->fullDetector, 3);
            impl->frontalCheck = uprightAtOneScale(impl->fullDetector, 1);
        } catch (const LandmarkModel::Stopped&) {
            result = ModelState::failed;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "JOVRA Desktop: cannot read the face landmark model %s\n",
                         escapedControls(path + ": " + e.what()).c_str());
            result = ModelState::failed;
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
    // Quitting while the model loads does not wait for the rest of the file.
    {
        std::lock_guard lock(impl_->unpacked->mutex);
        impl_->stopping = true;
    }
    impl_->unpacked->done.notify_all();
    if (impl_->loader.joinable()) impl_->loader.join();
}

DlibFaceRegions::ModelState DlibFaceRegions::modelState() const { return impl_->state.load(std::memory_order_acquire); }

bool DlibFaceRegions::waitForModel() const {
    std::unique_lock lock(impl_->loadMutex);
    impl_->loaded.wait(lock, [&] { return impl_->state.load(std::memory_order_acquire) != ModelState::loading; });
    return impl_->state.load(std::memory_order_acquire) == ModelState::ready;
}

std::optional<std::string> DlibFaceRegions::unavailable() const {
    if (modelState() != ModelState::failed) return std::nullopt;
    return "The face landmark model " + impl_->modelPath +
           " is missing or cannot be read. Install the package libdlib-data, then press Start.";
}

float DlibFaceRegions::confidenceForScore(double score) {
    if (!std::isfinite(score)) return 0;
    return float(std::clamp(0.5 + score * 0.5, 0.0, 1.0));
}

std::vector<FaceBox> DlibFaceRegions::findFaces(const GrayImage& image) {
    Impl& d = *impl_;
    d.found.clear();
    if (modelState() != ModelState::ready || !image.pixels || image.width < 2 || image.height < 2) return {};

    if (d.followed && d.followedFrames < kFullSearchEvery) {
        ++d.followedFrames;
        // Every followed frame is checked: landmarks predicted where the face was
        // land near the model's mean shape on whatever is there now, a fit the
        // solver and the gate cannot tell from a face.
        if (const auto score = d.check(image, *d.followed)) {
            // The frame's axis-aligned bounds of the turned box.
            const BoxEdge& e = *d.followed;
            const ImagePoint across{e.topRight.x - e.topLeft.x, e.topRight.y - e.topLeft.y};
            const ImagePoint down{-across.y, across.x};
            double x0 = e.topLeft.x, x1 = x0, y0 = e.topLeft.y, y1 = y0;
            for (const ImagePoint& p : {e.topRight, ImagePoint{e.topLeft.x + down.x, e.topLeft.y + down.y},
                                        ImagePoint{e.topRight.x + down.x, e.topRight.y + down.y}}) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            d.found.push_back({{x0, y0, x1 - x0, y1 - y0}, *score, e});
        }
    }
    d.followed.reset();
    if (d.found.empty()) d.detectEverywhere(image);

    std::vector<FaceBox> boxes;
    for (const auto& f : d.found) boxes.push_back(f.box);
    return boxes;
}

std::optional<FaceRegionPoints> DlibFaceRegions::regions(const GrayImage& image, const FaceBox& box) {
    Impl& d = *impl_;
    if (modelState() != ModelState::ready || !image.pixels) return std::nullopt;
    const auto it = std::find_if(d.found.begin(), d.found.end(), [&](const auto& f) { return f.box == box; });
    if (it == d.found.end()) return std::nullopt;

    d.landmarks(image, it->edge);
    const std::vector<ImagePoint>& p = d.points;
    for (const auto& point : p)
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    d.followed = d.boxOf(p);

    FaceRegionPoints r;
    r.rightEye = slice(p, 36, 41);  // the person's right eye
    r.leftEye = slice(p, 42, 47);
    // The crest is the lower bridge and the tip (29-30) and the nose adds the tip to
    // the nostrils (30-35): of the choices we measured this fits the face model best
    // (against the whole bridge 27-30 with the nostrils 31-35).
    r.noseCrest = slice(p, 29, 30);
    r.nose = slice(p, 30, 35);
    // A smile moves the mouth corners themselves most, and the face model is rigid:
    // each corner is taken as the mean of the lip points around it (outer 49/59 or
    // 53/55, inner 61/67 or 63/65), with the lips' top and bottom centres between them.
    const auto mean = [&](std::initializer_list<std::size_t> indices) {
        ImagePoint m{0, 0};
        for (const std::size_t i : indices) m = {m.x + p[i].x, m.y + p[i].y};
        return ImagePoint{m.x / double(indices.size()), m.y / double(indices.size())};
    };
    r.outerLips = {mean({49, 59, 61, 67}), p[51], mean({53, 55, 63, 65}), p[57]};
    r.confidence = confidenceForScore(it->score);
    return r;
}

void DlibFaceRegions::refind() { impl_->followed.reset(); }

}  // namespace jovra
