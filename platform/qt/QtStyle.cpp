#include "platform/qt/QtStyle.h"

#include <QLabel>

#include <cmath>

namespace jovra::QtStyle {

QColor color(const Rgb& rgb) { return QColor::fromRgbF(float(rgb.red), float(rgb.green), float(rgb.blue)); }

QFont font(const FontSpec& spec) {
    QFont f = systemFont(spec.pointSize);
    switch (spec.weight) {
    case FontSpec::Weight::regular: f.setWeight(QFont::Normal); break;
    case FontSpec::Weight::semibold: f.setWeight(QFont::DemiBold); break;
    case FontSpec::Weight::bold: f.setWeight(QFont::Bold); break;
    }
    return f;
}

QFont systemFont(double pixelSize) {
    QFont f;
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    return f;
}

QString hex(const Rgb& rgb) { return color(rgb).name(QColor::HexRgb); }

QLabel* label(const QString& text, const QFont& font, const Rgb& rgb, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color(rgb));
    l->setPalette(p);
    return l;
}

}  // namespace jovra::QtStyle
