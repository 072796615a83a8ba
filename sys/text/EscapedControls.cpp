/*
 * Walks the text one UTF-8 sequence at a time, so that 0x82 inside the euro sign (e2 82 ac) is
 * kept while the same byte alone is escaped.
 */
#include "sys/text/EscapedControls.h"

#include "sys/text/Utf8Sequence.h"

namespace jovra {

std::string escapedControls(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto escape = [&out](unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const Utf8Sequence sequence = Utf8Sequence::at(text.substr(i));
        const std::size_t length = sequence.length;
        if (!sequence.whole) {
            // Not UTF-8: a lone byte from 0x80 to 0x9f is a C1 control to an 8-bit terminal.
            if (c >= 0x80 && c <= 0x9f)
                escape(c);
            else
                out += text[i];
            // Only one byte is passed, as the next may start a valid sequence.
            ++i;
        } else if (c < 0x20 || c == 0x7f || (c == 0xc2 && static_cast<unsigned char>(text[i + 1]) <= 0x9f)) {
            // Each byte is escaped by itself: c2 85 becomes "\xc2\x85", a line feed "\x0a".
            for (std::size_t k = 0; k < length; ++k) escape(static_cast<unsigned char>(text[i + k]));
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace jovra
