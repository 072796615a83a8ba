#pragma once

#include <QString>

class QWidget;

// Texts from outside (the simulator's reports, stored flights, settings and the
// services) are shown as written. Labels take Qt::PlainText; these cover the places
// that have no such switch.
namespace jovra::PlainText {

// A tooltip that shows `text` as written. Qt reads a tooltip as rich text whenever
// it looks like markup, and would then fetch the images it names: such a text is
// escaped, and any other is left as it is.
QString toolTip(const QString& text);

// Gives `widget` the help `text`: its tooltip shows it as written, and a screen reader
// reads it as written too, where it would otherwise read the tooltip, escaped as it may be.
void setHelp(QWidget* widget, const QString& text);

// A button's or menu item's title that shows every '&' of `text` instead of
// taking it for a mnemonic.
QString title(const QString& text);

// Every label inside `widget` (a message box's text, informative text and details)
// shows its text as written, opens no link and lets the text be selected.
void keepLabelsPlain(QWidget* widget);

}  // namespace jovra::PlainText
