/*
 * Paints small status chips, each a coloured dot followed by a caption, with a tooltip for the
 * longer explanation. The base class does the measuring and drawing, and the two derived chips
 * only supply colour and texts. Measuring and painting share one font and the same spacing, and
 * must go on doing so or the caption would no longer fit.
 */
#include "review/views/ReviewChips.h"

#include <QPainter>

#include <cmath>

#include "review/ReviewWidgetText.h"
#include "review/views/ReviewStyle.h"

namespace jovra {

namespace {
constexpr double kDot = 6;
constexpr double kSpacing = 5;
QFont chipFont() { return ReviewStyle::font(9, ReviewStyle::Weight::bold, 1.1); }
}  // namespace

ReviewChip::ReviewChip(QColor dot, QString caption, QString help, QWidget* parent)
    : QWidget(parent), dot_(dot), caption_(std::move(caption)) {
    setToolTip(help);
    setAccessibleName(caption_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ReviewChip::sizeHint() const {
    const QFont f = chipFont();
    // Tabular digits: the width only changes with the number of characters.
    const double width = kDot + kSpacing + ReviewStyle::tabularWidth(f, caption_);
    // Rounds up and adds one spare pixel: a caption 60.3 wide gives 6 + 5 + 60.3 = 71.3, so 73.
    return QSize(static_cast<int>(std::ceil(width)) + 1, static_cast<int>(std::ceil(QFontMetricsF(f).height())));
}

void ReviewChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double midY = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(dot_);
    p.drawEllipse(QRectF(0, midY - kDot / 2, kDot, kDot));
    p.setFont(chipFont());
    p.setPen(ReviewStyle::color(ReviewPalette::muted));
    const QFontMetricsF metrics(p.font());
    // The baseline that centres the text: with height 14, ascent 9 and descent 3 it is 7 + 3 = 10.
    ReviewStyle::drawTabular(p, kDot + kSpacing, midY + (metrics.ascent() - metrics.descent()) / 2, caption_);
}

RecordingChip::RecordingChip(QWidget* parent)
    : ReviewChip(ReviewStyle::color(Palette::warn), ReviewWidgetText::kRecording, ReviewWidgetText::kRecordingHelp,
                 parent) {}

FinalisingChip::FinalisingChip(const std::string& countdown, QWidget* parent)
    : ReviewChip(ReviewStyle::color(Palette::jovraLight), ReviewStyle::text(ReviewWidgetText::finalising(countdown)),
                 ReviewWidgetText::kFinalisingHelp, parent) {}

}  // namespace jovra
