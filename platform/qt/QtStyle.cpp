#include "platform/qt/QtStyle.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOption>

#include <cmath>

namespace jovra::QtStyle {
namespace {

class CheckBoxStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_IndicatorCheckBox) return QProxyStyle::drawPrimitive(element, option, painter, widget);
        const bool on = option->state & State_On;
        const bool focused = option->state & State_HasFocus;
        const bool enabled = option->state & State_Enabled;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        const Rgb& edge = focused ? (on ? Palette::jovraLight : Palette::jovra) : on ? Palette::jovra : Palette::dim;
        painter->setPen(QPen(color(enabled ? edge : Palette::hairline), focused ? 2 : 1));
        painter->setBrush(color(on && enabled ? Palette::jovra : Palette::surface));
        painter->drawRoundedRect(box, 3, 3);
        if (on) {
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
            tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.3);
            painter->setPen(
                QPen(enabled ? QColor(Qt::white) : color(Palette::dim), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        }
        painter->restore();
    }
};

}  // namespace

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

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, color(Palette::background));
    p.setColor(QPalette::WindowText, color(Palette::text));
    p.setColor(QPalette::Base, color(Palette::surface));
    p.setColor(QPalette::AlternateBase, color(Palette::hairline));
    p.setColor(QPalette::Text, color(Palette::text));
    p.setColor(QPalette::Button, color(Palette::surface));
    p.setColor(QPalette::ButtonText, color(Palette::text));
    p.setColor(QPalette::BrightText, color(Palette::text));
    p.setColor(QPalette::PlaceholderText, color(Palette::dim));
    p.setColor(QPalette::ToolTipBase, color(Palette::surface));
    p.setColor(QPalette::ToolTipText, color(Palette::text));
    p.setColor(QPalette::Highlight, color(Palette::jovra));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, color(Palette::jovraLight));
    // Bevels and separators.
    p.setColor(QPalette::Light, color(Palette::hairline));
    p.setColor(QPalette::Midlight, color(Palette::hairline));
    p.setColor(QPalette::Mid, color(Palette::hairline));
    p.setColor(QPalette::Dark, color(Palette::background));
    p.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, color(Palette::dim));
    return p;
}

void darkMenu(QMenu* menu) {
    menu->setPalette(darkPalette());
    // The style draws a menu on its base colour; its border and separators
    // follow the sheet so they show on the dark ground.
    menu->setStyleSheet(QString("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px 0; }"
                                "QMenu::item { padding: 5px 24px 5px 28px; }"
                                "QMenu::item:selected { background: %4; color: white; }"
                                "QMenu::item:disabled { color: %5; background: transparent; }"
                                "QMenu::separator { height: 1px; background: %3; margin: 4px 10px; }"
                                "QMenu::indicator { width: 14px; height: 14px; left: 8px; }")
                            .arg(hex(Palette::surface), hex(Palette::text), hex(Palette::hairline), hex(Palette::jovra),
                                 hex(Palette::dim)));
}

void darkCheckBox(QCheckBox* box) {
    auto* style = new CheckBoxStyle;
    style->setParent(box);
    box->setStyle(style);
}

QString focusRule(const QString& selector, const QString& padding, const Rgb& fill) {
    return QString("%1:focus { border: 2px solid %2; padding: %3; }")
        .arg(selector, hex(fill == Palette::jovra ? Palette::jovraLight : Palette::jovra), padding);
}

}  // namespace jovra::QtStyle
