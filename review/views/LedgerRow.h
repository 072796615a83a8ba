#pragma once

#include <QWidget>

#include <string>

class QLabel;

namespace jovra {

// One row of a label-and-value ledger; rows in a list are keyed by their distinct labels.
struct LedgerRowModel {
    std::string label;
    std::string value;
    std::string unit;  // empty for none
    std::string note;  // empty for none
    bool operator==(const LedgerRowModel&) const = default;
};

// A ledger row: label and value side by side (or stacked), a wrapping note under them,
// and a faint divider along its top edge.
class LedgerRow : public QWidget {
public:
    LedgerRow(const LedgerRowModel& row, bool stacked, QWidget* parent = nullptr);

    QLabel* noteLabel() const { return note_; }
    QLabel* valueLabel() const { return value_; }
    QLabel* unitLabel() const { return unit_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* value_ = nullptr;
    QLabel* unit_ = nullptr;
    QLabel* note_ = nullptr;
};

}  // namespace jovra
