#pragma once

#include "ui/style/Palette.h"

#include <QString>

class QLabel;
class QVBoxLayout;
class QPushButton;
class QWidget;

// The look the account sheet and the feedback window share: a dark window,
// a prominent button tinted in the brand colour, link buttons.
namespace jovra::AccountLook {

// The system's red in the dark scheme, for failures in the feedback window.
inline constexpr Rgb red{1, 0.271, 0.227};

// Window, text and base colours for a dark window and its children.
void darkWindow(QWidget* window);
void setColor(QLabel* label, const Rgb& rgb);
void prominent(QPushButton* button);
void plain(QPushButton* button);
// A plain button that fires only when clicked or as its window's default.
QPushButton* plainButton(const QString& title, QWidget* parent);
// A page's vertical stack without margins.
QVBoxLayout* pageStack(QWidget* page, int spacing);
// A flat button that reads as a link.
QPushButton* linkButton(const QString& text, QWidget* parent);
// A label that wraps over as many lines as its text needs.
QLabel* wrapping(QLabel* label);

}  // namespace jovra::AccountLook
