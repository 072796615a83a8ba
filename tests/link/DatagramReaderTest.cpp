#include "link/DatagramReader.h"

#include <gtest/gtest.h>

using namespace jovra::wire;

TEST(DatagramReader, LittleEndianFieldsAndOutOfRangeReads) {
    const std::uint8_t raw[] = {0x34, 0x12, 0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F};
    const Bytes data(raw);
    EXPECT_EQ(readUInt16(data, 0), 0x1234);
    EXPECT_EQ(readInt16(data, 2), -2);
    EXPECT_EQ(readUInt32(data, 0), 0xFFFE1234u);
    EXPECT_EQ(readFloat(data, 4), 1.0f);
    EXPECT_EQ(readFloats(data, 0, 4, 4).size(), 2u);
    // A read that would cross the end yields zero instead of reading outside.
    EXPECT_EQ(readUInt32(data, 6), 0u);
    EXPECT_EQ(readDouble(data, 1), 0.0);
    EXPECT_EQ(readUInt16(data, SIZE_MAX), 0);
    EXPECT_EQ(fixedText(data, 4, 8), "");
}

TEST(DatagramReader, InvalidUtf8BecomesOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"abc", "abc"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xF0\x9F\x9B\xA9", "\xF0\x9F\x9B\xA9"},  // four-byte sequence
        {"a\x80"
         "b",
         "a" + r + "b"},      // lone continuation byte
        {"\xC0\xAF", r + r},  // overlong: two bytes, two replacements
        {"\xE2\x82", r},      // truncated three-byte sequence: one
        {"\xE2\x82"
         "A",
         r + "A"},
        {"\xED\xA0\x80", r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        {"\xFF", r},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes(c.in.begin(), c.in.end());
        EXPECT_EQ(decodeUtf8Lossy(bytes), c.out) << c.in;
    }
}
