#include "review/views/ReviewCard.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "review/views/ReviewStyle.h"

namespace jovra {

ReviewCard::ReviewCard(QWidget* content, QWidget* parent) : QWidget(parent), stack_(new QVBoxLayout(this)) {
    stack_->setContentsMargins(14, 12, 14, 12);
    stack_->setSpacing(6);
    stack_->addStretch(1);  // keeps the content at the top when the card is taller
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ReviewStyle::setInk(*this, ReviewStyle::color(Palette::text));
    if (content) add(content);
}

void ReviewCard::add(QWidget* content) {
    stack_->insertWidget(stack_->count() - 1, content, 0, Qt::AlignLeft | Qt::AlignTop);
    // Widgets that take the full width keep doing so inside the card.
    if (content->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) stack_->setAlignment(content, Qt::AlignTop);
}

void ReviewCard::paintEvent(QPaintEvent*) { ReviewStyle::paintSurface(*this); }

ReviewLabel::ReviewLabel(const std::string& text, QWidget* parent) : QLabel(ReviewStyle::text(text), parent) {
    setFont(ReviewStyle::font(9.5, ReviewStyle::Weight::bold, 1.5));
    ReviewStyle::setInk(*this, ReviewStyle::color(Palette::dim));
}

}  // namespace jovra
