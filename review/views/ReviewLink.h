#pragma once

#include <QAbstractButton>

#include <functional>
#include <string>

namespace jovra {

// The small titled text button that moves between review screens. The whole row,
// not only its glyphs, takes the click.
class ReviewLink : public QAbstractButton {
public:
    ReviewLink(const std::string& title, bool back, const std::string& help, std::function<void()> action,
               QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool isBack() const { return back_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool back_;
    std::function<void()> action_;
};

}  // namespace jovra
