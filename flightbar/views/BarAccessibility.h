#pragma once

#include <QAccessible>

class QWidget;

// What a screen reader is told about the bar's own widgets where Qt's guess says too
// little: a plain widget reads as an unnamed filler, and a painted tab or toggle as a
// button without its state.
namespace jovra::BarAccessibility {

// Reads `widget` as `role` (the bar's window, the map). Call it in the widget's
// constructor, before anything it does is announced: the reader keeps what it first
// learns of a widget.
void setRole(QWidget* widget, QAccessible::Role role);

// Makes the tabs read as tabs that say which one shows, and PIN as a switch that says
// whether it is on.
void install();

}  // namespace jovra::BarAccessibility
