#pragma once

#include "ui/style/Palette.h"

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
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

}  // namespace jovra::QtStyle
