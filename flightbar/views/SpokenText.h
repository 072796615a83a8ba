#pragma once

#include <QLabel>

namespace jovra {

// Words a surface paints (a chip, a readout), for a screen reader: a label over where
// they are drawn that draws nothing itself and lets clicks through to the surface.
// The text is plain whatever it holds, since much of it comes from outside.
class SpokenText : public QLabel {
public:
    explicit SpokenText(QWidget* parent);

    // What it reads and where the words are, in the parent's coordinates.
    void say(const QString& text, const QRectF& where);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace jovra
