#pragma once

#include <string>
#include <string_view>

namespace jovra {

// UTF-8 text helpers on ICU, independent of the process locale.

// Removes white space and line breaks (Unicode White_Space) from both ends. The text
// in between is kept byte for byte, even when it is not valid UTF-8.
std::string trimmedText(std::string_view text);

// Upper case by the root locale's full mapping ("straße" gives "STRASSE").
std::string upperCasedText(std::string_view text);

}  // namespace jovra
