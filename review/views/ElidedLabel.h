#pragma once

#include <QLabel>

namespace jovra {

// A one-line label that gives way when space is short and cuts its text with an ellipsis,
// never wrapping; the full text stays its tooltip. Its texts may come from outside
// (an aircraft type from the simulator), so the label and the tooltip show them as written.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // Hides QLabel's, so the tooltip follows the text.
    void setText(const QString& text);

    // The text as drawn at the label's current width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace jovra
