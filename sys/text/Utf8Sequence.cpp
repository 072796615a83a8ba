#include "sys/text/Utf8Sequence.h"

namespace jovra {

Utf8Sequence Utf8Sequence::at(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, true};
    // The length, and the allowed range of the second byte, which rules out overlong
    // forms, surrogates and code points above U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return {0, false};
    }
    std::size_t valid = 1;
    while (valid < length && valid < text.size()) {
        const unsigned char b = byte(valid);
        if (valid == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xbf)) break;
        ++valid;
    }
    return {valid, valid == length};
}

}  // namespace jovra
