#include "sys/text/EscapedControls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using jovra::escapedControls;

TEST(EscapedControls, EscapesEveryControlAndKeepsEveryOtherByte) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain text, 42 %s", "plain text, 42 %s"},
        // C0, DEL: an escape sequence and a forged line of the log.
        {"a\x1b[2J\x07\nJOVRA Desktop: forged\r\t\x7f", "a\\x1b[2J\\x07\\x0aJOVRA Desktop: forged\\x0d\\x09\\x7f"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        // C1 in UTF-8, and as the lone bytes an 8-bit terminal reads as controls.
        {"\xc2\x9b"
         "31m\xc2\x85",
         "\\xc2\\x9b31m\\xc2\\x85"},
        {"\x9b"
         "31m \x80\x9f",
         "\\x9b31m \\x80\\x9f"},
        // A cut-off or overlong sequence does not hide the C1 byte after it.
        {"\xc2", "\xc2"},
        {"\xe2\x9b", "\xe2\\x9b"},
        {"\xc1\x9b", "\xc1\\x9b"},
        {"\xed\xa0\x80", "\xed\xa0\\x80"},
        // Well-formed text passes whole, whatever its continuation bytes; so do other
        // bytes that are not UTF-8.
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xab \xc2\xa0", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xab \xc2\xa0"},
        {"\xff\xfe\xa0", "\xff\xfe\xa0"},
    };
    for (const Case& c : cases) EXPECT_EQ(escapedControls(c.in), c.out) << c.out;
    // Escaped text escapes to itself: what was done once is never done twice.
    for (const Case& c : cases) EXPECT_EQ(escapedControls(c.out), c.out) << c.out;
}

}  // namespace
