/*
 * Stacks a header row and the given content in a vertical layout, and paints a rounded background
 * behind them. The layout is built once in the constructor; afterwards only the caption label can
 * be reached, through captionLabel.
 */
#include "review/views/DetailCard.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "review/views/ReviewStyle.h"

namespace jovra {

DetailCard::DetailCard(const std::string& title, const std::string& caption, QWidget* content, QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* titleLabel = new QLabel(ReviewStyle::text(title), this);
    titleLabel->setFont(ReviewStyle::font(ReviewPalette::labelFont, 2));
    ReviewStyle::setInk(*titleLabel, ReviewStyle::color(ReviewPalette::textTertiary));
    header->addWidget(titleLabel, 0, Qt::AlignBaseline);
    header->addSpacing(8);
    // The stretch pushes the caption to the trailing edge, and without a caption it keeps the
    // title at the left.
    header->addStretch(1);
    // An empty caption creates no label, so caption_ stays null and callers of captionLabel must
    // check for that.
    if (!caption.empty()) {
        caption_ = new ElidedLabel(ReviewStyle::text(caption), this);
        caption_->setFont(ReviewStyle::font(ReviewPalette::captionFont));
        ReviewStyle::setInk(*caption_, ReviewStyle::color(ReviewPalette::textSecondary));
        // A long caption gives way to the title and is cut, never wrapped.
        caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        caption_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        header->addWidget(caption_, 1, Qt::AlignBaseline);
    }
    stack->addLayout(header);
    // Null content leaves a card with just its header. Adding a widget to the layout makes it a
    // child of this card, which then deletes it.
    if (content) stack->addWidget(content);
    // The stretch takes up spare height below the content.
    stack->addStretch(1);
}

void DetailCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 7, 7);
    p.fillPath(shape, ReviewStyle::color(Palette::background, 0.55));
}

}  // namespace jovra
