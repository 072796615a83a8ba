#include "account/views/AccountLook.h"

#include "platform/qt/QtStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace jovra::AccountLook {

void darkWindow(QWidget* window) {
    window->setAutoFillBackground(true);
    window->setPalette(QtStyle::darkPalette());
}

void setColor(QLabel* label, const Rgb& rgb) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QtStyle::color(rgb));
    label->setPalette(p);
}

void prominent(QPushButton* button) {
    button->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                  " padding: 5px 14px; }"
                                  "QPushButton:pressed { background: %2; }"
                                  "QPushButton:disabled { background: %3; color: %4; }")
                              .arg(QtStyle::hex(Palette::jovra), QtStyle::hex(Palette::jovraLight),
                                   QtStyle::hex(Palette::surface), QtStyle::hex(Palette::dim)) +
                          QtStyle::focusRule("QPushButton", "3px 12px", Palette::jovra));
}

void plain(QPushButton* button) {
    button->setStyleSheet(QString("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                                  " padding: 5px 14px; }"
                                  "QPushButton:pressed { background: %3; }"
                                  "QPushButton:disabled { color: %4; }")
                              .arg(QtStyle::hex(Palette::surface), QtStyle::hex(Palette::text),
                                   QtStyle::hex(Palette::hairline), QtStyle::hex(Palette::dim)) +
                          QtStyle::focusRule("QPushButton", "4px 13px"));
}

QPushButton* plainButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setAutoDefault(false);
    plain(button);
    return button;
}

QVBoxLayout* pageStack(QWidget* page, int spacing) {
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    return stack;
}

QPushButton* linkButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QString("QPushButton { color: %1; border: none; padding: 0; text-align: left; }"
                                  "QPushButton:disabled { color: %2; }"
                                  "QPushButton:focus { text-decoration: underline; }")
                              .arg(QtStyle::hex(Palette::jovraLight), QtStyle::hex(Palette::dim)));
    return button;
}

QLabel* wrapping(QLabel* label) {
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

}  // namespace jovra::AccountLook
