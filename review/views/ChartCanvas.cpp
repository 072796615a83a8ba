/*
 * Paints a ChartSpec with QPainter and turns pointer drags into x values. plotRect is the shared
 * base: position maps chart values into it for drawing and xValueAt maps back for scrubbing, so
 * what is painted and what the pointer reports agree. Each paint draws the grid and y labels
 * first, then the marks in the spec's order inside a clip, then the captions below. The widget's
 * height is fixed and follows the plot height and the presence of captions, while its width comes
 * from the layout.
 */
#include "review/views/ChartCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "review/ChartScale.h"
#include "review/views/ReviewStyle.h"

namespace jovra {

namespace {
constexpr double kCaptionRoom = 18;

QFont axisFont() { return ReviewStyle::font(ReviewPalette::captionFont); }

QPen pen(const ChartSpec::Stroke& stroke) {
    QPen result(ReviewStyle::color(stroke.colour), stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // A dash 4 long on a pen 2 wide becomes 2 pen widths. The floor of 0.1 keeps a zero width from
    // dividing by zero, and the flat cap keeps round ends from growing into the gaps.
    if (!stroke.dash.empty()) {
        QList<qreal> pattern;
        // Qt measures dashes in pen widths.
        for (double d : stroke.dash) pattern.append(d / std::max(stroke.width, 0.1));
        result.setCapStyle(Qt::FlatCap);
        result.setDashPattern(pattern);
    }
    return result;
}
}  // namespace

ChartCanvas::ChartCanvas(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without tracking, move events arrive only while a button is held.
    setMouseTracking(false);
    setFixedHeight(plotHeight_);
}

void ChartCanvas::setSpec(ChartSpec spec) {
    if (spec == spec_) return;
    spec_ = std::move(spec);
    update();
}

void ChartCanvas::setCaptions(std::vector<ChartCaption> captions) {
    captions_ = std::move(captions);
    setFixedHeight(plotHeight_ + (captions_.empty() ? 0 : static_cast<int>(kCaptionRoom)));
    update();
}

void ChartCanvas::setScrubHandler(std::function<void(std::optional<double>)> handler) { scrub_ = std::move(handler); }

void ChartCanvas::setPlotHeight(int height) {
    plotHeight_ = height;
    // The same sum as in setCaptions, so the two setters lead to the same height in either order.
    setFixedHeight(plotHeight_ + (captions_.empty() ? 0 : static_cast<int>(kCaptionRoom)));
}

double ChartCanvas::axisLabelWidth() const {
    const QFontMetricsF metrics(axisFont());
    double widest = 0;
    for (const auto& mark : spec_.yAxisMarks)
        widest = std::max(widest, metrics.horizontalAdvance(ReviewStyle::text(mark.label)));
    // The 6 is the gap between label and plot, which paintEvent subtracts again when it places the
    // labels. With no label text the plot starts at the left edge.
    return widest > 0 ? widest + 6 : 0;
}

QRectF ChartCanvas::plotRect() const {
    // Half a label's height stays free above and below, so labels on the top and bottom values
    // aren't cut. With a plot height of 170 and labels 14 high, the plot runs from 7 to 163. The
    // floors of 1 keep it from collapsing in a tiny widget.
    const double half = QFontMetricsF(axisFont()).height() / 2;
    const double left = axisLabelWidth();
    return QRectF(left, half, std::max(1.0, width() - left - 1), std::max(1.0, plotHeight_ - 2 * half));
}

QPointF ChartCanvas::position(ChartSpec::Point p) const {
    const QRectF plot = plotRect();
    // The y scale gets the bottom edge first because widget y grows downwards.
    return {ChartScale(spec_.x, plot.left(), plot.right()).position(p.x),
            ChartScale(spec_.y, plot.bottom(), plot.top()).position(p.y)};
}

std::optional<double> ChartCanvas::xValueAt(double widgetX) const {
    const QRectF plot = plotRect();
    return ChartScale(spec_.x, plot.left(), plot.right()).value(widgetX);
}

QSize ChartCanvas::sizeHint() const { return QSize(320, height()); }

void ChartCanvas::drawMark(QPainter& p, const ChartSpec::Mark& mark) const {
    const QRectF plot = plotRect();
    if (const auto* area = std::get_if<ChartSpec::Area>(&mark)) {
        if (area->points.empty()) return;
        QPainterPath path;
        const QPointF first = position(area->points.front());
        // The outline starts on the floor under the first point and returns to it under the last.
        // The 0 is a filler, as only y is used here.
        path.moveTo(first.x(), position({0, area->floorY}).y());
        for (const auto& point : area->points) path.lineTo(position(point));
        path.lineTo(position(area->points.back()).x(), position({0, area->floorY}).y());
        path.closeSubpath();
        p.fillPath(path, ReviewStyle::color(area->fill));
    } else if (const auto* line = std::get_if<ChartSpec::Line>(&mark)) {
        if (line->points.empty()) return;
        QPainterPath path(position(line->points.front()));
        for (const auto& point : line->points) path.lineTo(position(point));
        p.strokePath(path, pen(line->stroke));
    } else if (const auto* band = std::get_if<ChartSpec::Band>(&mark)) {
        const double a = position({band->fromX, 0}).x();
        const double b = position({band->toX, 0}).x();
        // Ordering the two edges keeps the width from going negative when fromX lies to the right
        // of toX.
        p.fillRect(QRectF(QPointF(std::min(a, b), plot.top()), QPointF(std::max(a, b), plot.bottom())),
                   ReviewStyle::color(band->fill));
    } else if (const auto* rule = std::get_if<ChartSpec::Rule>(&mark)) {
        p.setPen(pen(rule->stroke));
        if (rule->orientation == ChartSpec::Rule::Orientation::vertical) {
            const double x = position({rule->at, 0}).x();
            p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        } else {
            const double y = position({0, rule->at}).y();
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
    } else if (const auto* dot = std::get_if<ChartSpec::Dot>(&mark)) {
        if (dot->symbolSize <= 0) return;
        const double radius = std::sqrt(dot->symbolSize) / 2;  // the symbol size is an area
        p.setPen(Qt::NoPen);
        p.setBrush(ReviewStyle::color(dot->colour));
        p.drawEllipse(position(dot->at), radius, radius);
    } else if (const auto* note = std::get_if<ChartSpec::Annotation>(&mark)) {
        p.setFont(axisFont());
        p.setPen(ReviewStyle::color(note->colour));
        const QString text = ReviewStyle::text(note->text);
        const QFontMetricsF metrics(p.font());
        const QPointF at = position(note->at);
        double x = at.x() - metrics.horizontalAdvance(text) / 2;
        // A text 30 wide centred on 5 would start at -10 and is moved to 0; one wider than the
        // widget starts at 0 too. The baseline below gets a similar limit, one ascent down, so the
        // text's top stays inside the widget.
        x = std::clamp(x, 0.0, std::max(0.0, width() - metrics.horizontalAdvance(text)));
        const double baseline = std::max(metrics.ascent(), at.y() - note->gap - metrics.descent());
        p.drawText(QPointF(x, baseline), text);
    }
}

void ChartCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const QFontMetricsF metrics(axisFont());

    p.setFont(axisFont());
    for (const auto& mark : spec_.yAxisMarks) {
        const double y = position({0, mark.value}).y();
        p.setPen(QPen(ReviewStyle::color(spec_.gridColour), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(ReviewStyle::color(spec_.axisLabelColour));
        const QString label = ReviewStyle::text(mark.label);
        // The baseline shift centres the label on its grid line: an ascent of 10 and a descent of
        // 3 put the baseline 3.5 below the line.
        p.drawText(
            QPointF(plot.left() - 6 - metrics.horizontalAdvance(label), y + (metrics.ascent() - metrics.descent()) / 2),
            label);
    }

    p.save();
    // The clip's top reaches the widget's edge, so notes can rise above the plot, while nothing is
    // added at the bottom. Restoring the painter afterwards lets the captions be drawn outside the
    // clip.
    p.setClipRect(plot.adjusted(-6, -plot.top(), 6, 0));  // room for dots at the edges
    for (const auto& mark : spec_.marks) drawMark(p, mark);
    p.restore();

    for (const auto& caption : captions_) {
        const double x = plot.left() + plot.width() * caption.fraction;
        const double y = plot.bottom() + 12;
        const double textWidth = metrics.horizontalAdvance(caption.text);
        // A leading caption starts at its point, a trailing one ends there.
        double left = x - textWidth / 2;
        if (caption.anchor == ChartCaption::Anchor::leading) left = x;
        if (caption.anchor == ChartCaption::Anchor::trailing) left = x - textWidth;
        p.setPen(caption.colour);
        p.drawText(QPointF(left, y + (metrics.ascent() - metrics.descent()) / 2), caption.text);
    }
}

void ChartCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    if (scrub_) scrub_(xValueAt(event->position().x()));
}

void ChartCanvas::mouseMoveEvent(QMouseEvent* event) {
    // The flag is needed because moves also arrive while some other button is held.
    if (dragging_ && scrub_) scrub_(xValueAt(event->position().x()));
}

void ChartCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button during a drag doesn't end it; only the left one clears the
    // handler's value.
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    if (scrub_) scrub_(std::nullopt);
}

}  // namespace jovra
