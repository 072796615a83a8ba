#include "flightbar/views/MapTileLayer.h"

#include "platform/http/CurlTransport.h"
#include "sys/settings/UserDefaults.h"

#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace jovra {
namespace {
constexpr std::size_t kImageLimit = 160;
// Of this thread's processor time, so a busy machine refuses no honest tile: a 512²
// tile decodes in a few milliseconds.
constexpr double kDecodeBudgetSec = 0.1;

struct TileImage : MapTileImage {
    QImage image;
};

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The tile's bytes as the decoder reads them, a few kilobytes at a time: once the decode
// has used its budget, or the loader is going, the bytes run out, so no tile, however
// crafted, holds the thread for long. (Not a QBuffer: Qt's JPEG reader takes a QBuffer's
// bytes in one piece.)
class BudgetedBytes : public QIODevice {
public:
    BudgetedBytes(const std::string& bytes, const std::atomic<bool>& stop)
        : bytes_(bytes), stop_(stop), start_(threadSeconds()) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool cutShort() const { return cutShort_; }
    qint64 size() const override { return static_cast<qint64>(bytes_.size()); }

protected:
    qint64 readData(char* data, qint64 most) override {
        if (stop_.load() || threadSeconds() - start_ > kDecodeBudgetSec) {
            cutShort_ = true;
            return -1;
        }
        const qint64 n = std::clamp<qint64>(size() - pos(), 0, most);
        if (n > 0) std::memcpy(data, bytes_.data() + pos(), static_cast<std::size_t>(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const std::string& bytes_;
    const std::atomic<bool>& stop_;
    double start_;
    bool cutShort_ = false;
};

}  // namespace

std::shared_ptr<const MapTileImage> MapTileLayer::decode(const std::string& bytes, const MapTileHeader& header,
                                                         const std::atomic<bool>& stop) {
    BudgetedBytes device(bytes, stop);
    // Only the format the header names, and only at the size it gave.
    QImageReader reader(&device, header.format == MapTileHeader::Format::png ? "png" : "jpeg");
    reader.setDecideFormatFromContent(false);
    if (reader.size() != QSize(header.width, header.height)) return nullptr;
    auto tile = std::make_shared<TileImage>();
    // A JPEG cut short still reads as an image (its reader ends it where the bytes end).
    if (!reader.read(&tile->image) || device.cutShort() || tile->image.size() != QSize(header.width, header.height))
        return nullptr;
    tile->image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return tile;
}

std::unique_ptr<MapTileLayer> MapTileLayer::fromSettings(std::function<void()> arrived) {
    const auto file = UserDefaults::standardFile();
    if (!file) return nullptr;
    const auto source = MapTileSource::fromSettings(UserDefaults(*file));
    if (!source) return nullptr;
    std::shared_ptr<MapTileCache> cache;
    if (const auto root = MapTileCache::standardRoot()) cache = std::make_shared<MapTileCache>(*root, *source);
    auto transport = std::make_shared<CurlTransport>();
    auto loader = std::make_unique<MapTileLoader>(*source, transport, cache, &MapTileLayer::decode);
    return std::make_unique<MapTileLayer>(std::move(loader), std::move(arrived),
                                          [transport] { transport->shutdown(); });
}

MapTileLayer::MapTileLayer(std::unique_ptr<MapTileLoader> loader, std::function<void()> arrived,
                           std::function<void()> stop)
    : loader_(std::move(loader)), arrived_(std::move(arrived)), stop_(std::move(stop)) {
    loader_->onTile = [this](const MapTileSource::Key& key, std::shared_ptr<const MapTileImage> tile) {
        // Made by decode() above.
        const auto* decoded = static_cast<const TileImage*>(tile.get());
        if (const auto it = images_.find(key); it != images_.end()) {
            recent_.erase(it->second.second);
            images_.erase(it);
        }
        recent_.push_front(key);
        images_[key] = {decoded->image, recent_.begin()};
        while (images_.size() > kImageLimit) {
            // Loaded again (from the disk cache) when the map comes back to it.
            loader_->forget(recent_.back());
            images_.erase(recent_.back());
            recent_.pop_back();
        }
        if (arrived_) arrived_();
    };
}

MapTileLayer::~MapTileLayer() {
    if (stop_) stop_();
    loader_.reset();  // waits for the worker, which the stop has freed
}

const QImage* MapTileLayer::image(const MapTileSource::Key& key) {
    const auto it = images_.find(key);
    if (it == images_.end()) return nullptr;
    recent_.splice(recent_.begin(), recent_, it->second.second);
    return &it->second.first;
}

void MapTileLayer::paint(QPainter& p, const MapProjection& projection, double width, double height) {
    drawn_ = 0;
    const MapProjection::Affine a = projection.planeToView();
    const QTransform toView(a.m11, a.m12, a.m21, a.m22, a.dx, a.dy);
    bool invertible = false;
    const QTransform toPlane = toView.inverted(&invertible);
    if (!invertible) return;
    const QRectF box = toPlane.mapRect(QRectF(0, 0, width, height));
    const double centre = projection.coordinate({width / 2, height / 2}).first;
    const int z = MapTileSource::zoomFor(projection.metresPerPoint(), centre);
    const auto keys = MapTileSource::covering(box.left(), box.top(), box.right(), box.bottom(), z);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& at : keys) {
        const MapTileSource::Key key = MapTileSource::wrapped(at);
        loader_->request(key);
        // The tile itself, else the part of the nearest coarser tile that holds it.
        const QImage* img = image(key);
        int up = 0;
        while (!img && up < 4 && key.z - up > 0) {
            ++up;
            img = image({key.z - up, key.x >> up, key.y >> up});
        }
        if (!img) continue;
        const int part = 1 << up;
        const double w = static_cast<double>(img->width()) / part, h = static_cast<double>(img->height()) / part;
        const QRectF source((key.x % part) * w, (key.y % part) * h, w, h);
        // Image pixels straight to the view, so no tiny plane coordinates reach the raster.
        const double tile = 1.0 / (1 << key.z);
        p.setTransform(QTransform::fromScale(tile / w, tile / h) * QTransform::fromTranslate(at.x * tile, at.y * tile) *
                       toView);
        p.drawImage(QRectF(0, 0, w, h), *img, source);
        ++drawn_;
    }
    p.restore();
}

}  // namespace jovra
