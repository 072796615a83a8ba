#pragma once

#include "ui/style/Palette.h"

#include <QColor>
#include <QFont>
#include <QString>

class QCheckBox;
class QLabel;
class QMenu;
class QPalette;
class QWidget;

// Palette values in Qt's types, for every view.
namespace jovra::QtStyle {

QColor color(const Rgb& rgb);
// Sizes are taken as pixels so layouts keep the proportions they were drawn in.
QFont font(const FontSpec& spec);
QFont systemFont(double pixelSize);
// "#rrggbb", for style sheets.
QString hex(const Rgb& rgb);
// A label in a palette font and colour. Its text is plain text: labels show names and
// texts from servers, files and devices, which must never be read as markup.
QLabel* label(const QString& text, const QFont& font, const Rgb& color, QWidget* parent);

// The windows' dark colours for every role a standard control draws with:
// accent selection and focus, dim disabled text, and outlines light enough to
// show on the dark background (the style derives them from the window colour).
QPalette darkPalette();
// A popup menu is a window of its own and takes the application's light
// colours unless it is given the windows' ones.
void darkMenu(QMenu* menu);
// A style-sheet rule that outlines a focused control: a control with a sheet of
// its own loses the style's focus frame. The ring is the accent, or the light
// accent on a control filled with the accent. The padding given is the control's
// own less the ring's extra width, so the control keeps its size.
QString focusRule(const QString& selector, const QString& padding, const Rgb& fill = Palette::surface);
// A check box drawn in the palette: a dim border while unchecked (the style's
// own border, derived from the window colour, vanishes on the dark ground), the
// accent when checked, and the focus ring.
void darkCheckBox(QCheckBox* box);

}  // namespace jovra::QtStyle
