#pragma once

#include <cstddef>
#include <string_view>

namespace jovra {

// The UTF-8 sequence that starts `text` (which is not empty). When it is well formed,
// `whole` with its length. Otherwise the length of the longest start of a sequence
// that could have been valid (its maximal subpart): at least the lead byte, or 0 for
// a byte that starts none (a stray continuation byte, 0xc0, 0xc1, 0xf5 and above).
// Overlong forms, surrogates and code points beyond U+10FFFF are not well formed.
struct Utf8Sequence {
    std::size_t length = 0;
    bool whole = false;

    static Utf8Sequence at(std::string_view text);
};

}  // namespace jovra
