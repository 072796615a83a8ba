#pragma once

#include <QAccessible>

class QWidget;

namespace jovra::AccessibleRole {

// Gives a plain widget the role assistive technology announces for it: Qt reads any
// widget without a class of its own as a "filler", a top-level window included. Set
// it before the widget is first asked about (in its constructor).
void set(QWidget* widget, QAccessible::Role role);

}  // namespace jovra::AccessibleRole
