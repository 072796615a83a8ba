#pragma once

#include <QWidget>

#include <string>

#include "review/LedgerRowModel.h"

class QLabel;

namespace jovra {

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
