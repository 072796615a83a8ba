#pragma once

#include <QWidget>

#include <string>

namespace jovra {

// A status chip beside the rating card's heading: a small dot and a caption.
class ReviewChip : public QWidget {
public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString caption() const { return caption_; }

protected:
    ReviewChip(QColor dot, QString caption, QString help, QWidget* parent);
    void paintEvent(QPaintEvent*) override;

private:
    QColor dot_;
    QString caption_;
};

// Shown while a flight is being recorded.
class RecordingChip : public ReviewChip {
public:
    explicit RecordingChip(QWidget* parent = nullptr);
};

// Shown while the black box finalises a stopped flight; `countdown` is already formatted.
class FinalisingChip : public ReviewChip {
public:
    explicit FinalisingChip(const std::string& countdown, QWidget* parent = nullptr);
};

}  // namespace jovra
