#pragma once

#include <QWidget>

#include <optional>
#include <string>

namespace jovra {

// A small label over a large value with an optional unit; "—" and no unit without a value.
class Stat : public QWidget {
public:
    Stat(const std::string& label, const std::optional<std::string>& value, const std::string& unit,
         QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QString valueText() const { return value_; }
    QString unitText() const { return unit_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    QString value_;
    QString unit_;
};

}  // namespace jovra
