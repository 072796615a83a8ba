#pragma once

#include <optional>

#include "review/ChartSpec.h"

namespace jovra {

// A linear map from a closed data domain onto a pixel range, and back for scrubbing.
// A zero-width domain maps everything to the range's middle and cannot be inverted.
class ChartScale {
public:
    ChartScale(ChartSpec::Domain domain, double rangeStart, double rangeEnd);

    double position(double value) const;
    std::optional<double> value(double position) const;

private:
    ChartSpec::Domain domain_;
    double rangeStart_;
    double rangeEnd_;
};

}  // namespace jovra
