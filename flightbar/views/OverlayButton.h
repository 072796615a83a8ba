#pragma once

#include <QAbstractButton>

namespace jovra {

// A control whose look the surface under it paints (the map's buttons, the bar's
// black-box chip): it takes the clicks, Tab and Space, and a screen reader's press, and
// draws nothing but a ring while the keyboard is on it.
class OverlayButton : public QAbstractButton {
public:
    // `radius`: the corners of the ring, to match the painted shape.
    OverlayButton(const QString& name, double radius, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double radius_;
    bool keyboardFocus_ = false;
};

// The ring of a control the keyboard is on, round its edge.
void paintFocusRing(QWidget* control, double radius);
// Whether focus came by the keyboard (a click or the window's activation shows no ring).
bool byKeyboard(const QFocusEvent* event);

}  // namespace jovra
