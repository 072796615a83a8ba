#pragma once

#include <optional>
#include <vector>

namespace jovra {

// Median of a list: the middle value of the ascending order, or the mean of the two
// middle values for an even count; absent for an empty list. Not-a-number values sort
// last so the order stays well defined whatever the input.
std::optional<double> median(std::vector<double> values);

}  // namespace jovra
