/*
 * Maps data values to positions along a pixel range and back by linear interpolation, without
 * clamping in either direction.
 */
#include "review/ChartScale.h"

#include <cmath>

namespace jovra {

ChartScale::ChartScale(ChartSpec::Domain domain, double rangeStart, double rangeEnd)
    : domain_(domain), rangeStart_(rangeStart), rangeEnd_(rangeEnd) {}

double ChartScale::position(double value) const {
    const double span = domain_.upper - domain_.lower;
    if (!(span != 0) || !std::isfinite(span)) return (rangeStart_ + rangeEnd_) / 2;
    // The range may run backwards: a domain of 0 to 10 on a range of 100 to 0 puts 2.5 at 100 +
    // 0.25 * -100 = 75.
    return rangeStart_ + (value - domain_.lower) / span * (rangeEnd_ - rangeStart_);
}

std::optional<double> ChartScale::value(double position) const {
    const double span = domain_.upper - domain_.lower;
    const double range = rangeEnd_ - rangeStart_;
    if (!(span != 0) || !std::isfinite(span) || range == 0 || !std::isfinite(position)) return std::nullopt;
    return domain_.lower + (position - rangeStart_) / range * span;
}

}  // namespace jovra
