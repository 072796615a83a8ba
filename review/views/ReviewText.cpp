/*
 * Builds plain Qt widgets and layout pieces, with colours and fonts taken from ReviewStyle. Each
 * function sets its piece up fully before returning it and keeps no state.
 */
#include "review/views/ReviewText.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

#include "review/views/ReviewStyle.h"

namespace jovra::ReviewText {

// Plain text format keeps characters such as < or & in the text from being read as markup.
QLabel* label(const std::string& text, const QFont& font, const QColor& colour, bool wraps, QWidget* parent) {
    auto* l = new QLabel(ReviewStyle::text(text), parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    ReviewStyle::setInk(*l, colour);
    if (wraps) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    return l;
}

QFont ratingFont(double points) {
    QFont f = ReviewStyle::font(points, ReviewStyle::Weight::bold);
    // ReviewStyle::Weight stops at bold, so the heavier weight is set on the finished font.
    f.setWeight(QFont::ExtraBold);
    return f;
}

void addFlexibleSpace(QBoxLayout* layout, int minimum) {
    // The spacing is the fixed part; the stretch takes only what room is left over.
    layout->addSpacing(minimum);
    layout->addStretch(1);
}

// The scroll area owns the content from setWidget on, but has no parent itself, so the caller must
// place it.
QScrollArea* scrollView(QWidget* content, Qt::ScrollBarPolicy bar) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(bar);
    scroll->setWidget(content);
    // setWidget gives the content a background of its own; the card shows through instead.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // HexArgb writes the alpha into the colour, which keeps the handle half transparent.
    scroll->setStyleSheet(
        QString("QScrollArea { background: transparent; }"
                "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(ReviewStyle::color(Palette::dim, 0.5).name(QColor::HexArgb)));
    return scroll;
}

}  // namespace jovra::ReviewText
