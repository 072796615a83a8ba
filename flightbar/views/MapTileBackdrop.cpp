#include "flightbar/views/MapTileBackdrop.h"

#include "flightbar/views/MapTileLayer.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace jovra {
namespace {

// Room round the view's turning circle, in points: the aircraft crosses it in seconds,
// so the tiles are composed again every few seconds at most while following.
constexpr double kMargin = 96;
// A scale that changed by more than this shows in the lines' widths: composed again.
constexpr double kScaleTolerance = 0.01;

QTransform toView(const MapProjection& projection) {
    const MapProjection::Affine a = projection.planeToView();
    return QTransform(a.m11, a.m12, a.m21, a.m22, a.dx, a.dy);
}

bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

}  // namespace

bool MapTileBackdrop::covers(const MapCamera& camera, double width, double height, double pixelRatio) const {
    if (!valid_ || image_.devicePixelRatio() != pixelRatio) return false;
    const MapProjection now(camera, width, height);
    const MapProjection then(at_, side_, side_);
    const double scale = then.metresPerPoint() / now.metresPerPoint();
    if (!std::isfinite(scale) || std::abs(scale - 1) > kScaleTolerance) return false;
    // The view, turned any way about its centre, within the image.
    const auto centre = then.point(camera.latitude, camera.longitude);
    const double reach = std::hypot(width, height) / 2 / scale;
    return centre && centre->x - reach >= 0 && centre->y - reach >= 0 && centre->x + reach <= side_ &&
           centre->y + reach <= side_;
}

void MapTileBackdrop::paint(QPainter& p, MapTileLayer& tiles, const MapCamera& camera, double width, double height,
                            double pixelRatio) {
    if (!covers(camera, width, height, pixelRatio)) {
        // Even margins across, so that the image lies on whole points of a still view.
        side_ = std::ceil(std::hypot(width, height) + 2 * kMargin);
        if (std::fmod(side_ - std::round(width), 2) != 0) ++side_;
        const int pixels = static_cast<int>(std::ceil(side_ * pixelRatio));
        if (image_.width() != pixels) image_ = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(pixelRatio);
        // The same metres per point as the view's.
        at_ = camera;
        at_.distance = camera.distance * side_ / std::fmax(height, 1.0);
        image_.fill(Qt::transparent);  // the base map shows where no tile has come yet
        const MapProjection projection(at_, side_, side_);
        QPainter q(&image_);
        q.setRenderHint(QPainter::Antialiasing);
        tiles.paint(q, projection, side_, side_);
        valid_ = true;
        ++compositions_;
    }
    // The image's points to the plane, and from there to this view.
    bool invertible = false;
    const QTransform imageToPlane = toView(MapProjection(at_, side_, side_)).inverted(&invertible);
    if (!invertible) return;
    const QTransform t = imageToPlane * toView(MapProjection(camera, width, height));
    // A still camera moves the image by whole points: copied as it is, not resampled.
    if (near(t.m11(), 1) && near(t.m22(), 1) && near(t.m12(), 0) && near(t.m21(), 0) &&
        near(t.dx(), std::round(t.dx())) && near(t.dy(), std::round(t.dy()))) {
        p.drawImage(QPointF(std::round(t.dx()), std::round(t.dy())), image_);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setTransform(t, true);
    p.drawImage(QPointF(0, 0), image_);
    p.restore();
}

}  // namespace jovra
