#include "platform/qt/PlainText.h"

#include <QLabel>
#include <QTextDocument>

namespace jovra::PlainText {

QString toolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    // Unbroken, with its spaces and line breaks, as a plain tooltip shows it: a rich
    // one would otherwise be folded into a narrow box.
    return "<p style=\"white-space:pre\">" + text.toHtmlEscaped() + "</p>";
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
