#pragma once

#include <string>

namespace jovra {

// A number with a fixed count of decimals, as printf's "%.Nf" (or "%+.Nf" with
// `plusSign`) would print it, but independent of the C locale. Non-finite values
// print as "—".
std::string fixedText(double value, int decimals, bool plusSign = false);

}  // namespace jovra
