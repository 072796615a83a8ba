#include "flightbar/views/SpokenText.h"

#include "platform/qt/PlainText.h"

namespace jovra {

SpokenText::SpokenText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void SpokenText::say(const QString& text, const QRectF& where) {
    if (text != this->text()) setText(text);
    setGeometry(where.toAlignedRect());
}

void SpokenText::setHelp(const QString& help) {
    // Set at every redraw; a reader is told only of a change.
    if (help == accessibleDescription()) return;
    setToolTip(PlainText::toolTip(help));
    // Else the reader would be given the tooltip, escaped as it may be.
    setAccessibleDescription(help);
}

void SpokenText::paintEvent(QPaintEvent*) {}

}  // namespace jovra
