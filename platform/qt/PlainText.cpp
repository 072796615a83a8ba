#include "platform/qt/PlainText.h"

#include <QLabel>
#include <QWidget>
#include <QTextDocument>

namespace jovra::PlainText {

QString toolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    // Unbroken, with its spaces and line breaks, as a plain tooltip shows it: a rich
    // one would otherwise be folded into a narrow box.
    return "<p style=\"white-space:pre\">" + text.toHtmlEscaped() + "</p>";
}

void setHelp(QWidget* widget, const QString& text) {
    // Set at every redraw by some views; a reader is told only of a change.
    if (text == widget->accessibleDescription() && widget->toolTip() == toolTip(text)) return;
    widget->setToolTip(toolTip(text));
    widget->setAccessibleDescription(text);
}

QString title(const QString& text) { return QString(text).replace('&', "&&"); }

void keepLabelsPlain(QWidget* widget) {
    for (QLabel* label : widget->findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
}

}  // namespace jovra::PlainText
