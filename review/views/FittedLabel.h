#pragma once

#include <QWidget>

namespace jovra {

// One line of text that shrinks, down to a smallest scale, to fit its width before it is
// cut with an ellipsis.
class FittedLabel : public QWidget {
public:
    FittedLabel(const QString& text, const QFont& font, const QColor& colour, double minimumScale,
                QWidget* parent = nullptr);

    QString text() const { return text_; }
    // The scale the text is drawn at in the current width.
    double scale() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QColor colour_;
    double minimumScale_;
};

}  // namespace jovra
