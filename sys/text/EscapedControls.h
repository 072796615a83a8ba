#pragma once

#include <string>
#include <string_view>

namespace jovra {

// Text from outside (an argument, a library's error, a path) as it may be written
// to a terminal or a log: every C0 control, DEL and C1 control is written as
// "\xNN", so no escape sequence reaches the terminal and no line break can forge a
// line of its own. C1 controls are escaped both in their UTF-8 form (0xc2 0x80 to
// 0xc2 0x9f) and as lone bytes 0x80 to 0x9f, which an 8-bit terminal obeys; every
// other byte, valid UTF-8 or not, is kept. Apply it once, to the outside text only.
std::string escapedControls(std::string_view text);

}  // namespace jovra
