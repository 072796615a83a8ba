#pragma once

#include <QWidget>

#include <optional>
#include <string>

namespace jovra {

// One rating component: its name, its points out of 100 and a thin bar.
class ComponentBar : public QWidget {
public:
    ComponentBar(const std::string& name, std::optional<int> points, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The bar's track and fill in widget coordinates, as painted.
    QRectF trackRect() const;
    QRectF fillRect() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_;
    QString points_;
    std::optional<int> value_;
};

}  // namespace jovra
