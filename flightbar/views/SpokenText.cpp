/*
 * Keeps words and a rectangle in a QLabel whose paint handler is empty, and replaces the text only
 * when it differs.
 */
#include "flightbar/views/SpokenText.h"

namespace jovra {

SpokenText::SpokenText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void SpokenText::say(const QString& text, const QRectF& where) {
    if (text != this->text()) setText(text);
    setGeometry(where.toAlignedRect());
}

void SpokenText::paintEvent(QPaintEvent*) {}

}  // namespace jovra
