/*
 * Works on its own copy of the values, so sorting leaves the caller's list as it was.
 */
#include "scoring/Median.h"

#include <algorithm>
#include <cmath>

namespace jovra {

std::optional<double> median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::stable_sort(values.begin(), values.end(), [](double a, double b) {
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        return a < b;
    });
    const std::size_t n = values.size();
    if (n % 2 == 1) return values[n / 2];
    // For 1, 2, 4, 10 this gives (2 + 4) / 2 = 3.
    return (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace jovra
