#pragma once

#include <string>

namespace jovra {

// One row of a label-and-value ledger; rows in a list are keyed by their distinct labels.
struct LedgerRowModel {
    std::string label;
    std::string value;
    std::string unit;  // empty for none
    std::string note;  // empty for none
    bool operator==(const LedgerRowModel&) const = default;
};

}  // namespace jovra
