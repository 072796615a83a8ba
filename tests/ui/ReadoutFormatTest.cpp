#include "ui/style/ReadoutFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace jovra;

struct Case {
    std::string (*format)(float);
    const char* name;
    float value;
    const char* expected;
};

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

TEST(ReadoutFormat, PrintsEachReadout) {
    const Case cases[] = {
        // North prints 360; the remainder keeps the sign so negatives wrap up.
        {ReadoutFormat::heading, "heading", 0, "360"},
        {ReadoutFormat::heading, "heading", 360, "360"},
        {ReadoutFormat::heading, "heading", -360, "360"},
        {ReadoutFormat::heading, "heading", 0.4f, "360"},
        {ReadoutFormat::heading, "heading", 0.5f, "001"},
        {ReadoutFormat::heading, "heading", 359.6f, "360"},
        {ReadoutFormat::heading, "heading", 5, "005"},
        {ReadoutFormat::heading, "heading", -10, "350"},
        {ReadoutFormat::heading, "heading", 725, "005"},
        {ReadoutFormat::speed, "speed", -3, "0"},
        {ReadoutFormat::speed, "speed", 141.5f, "142"},
        {ReadoutFormat::speed, "speed", 0.49999997f, "0"},
        {ReadoutFormat::altitude, "altitude", 0, "0"},
        {ReadoutFormat::altitude, "altitude", 999, "999"},
        {ReadoutFormat::altitude, "altitude", 1000, "1,000"},
        {ReadoutFormat::altitude, "altitude", 12345.4f, "12,345"},
        {ReadoutFormat::altitude, "altitude", -1234, "-1,234"},
        {ReadoutFormat::altitude, "altitude", -0.4f, "0"},
        {ReadoutFormat::altitude, "altitude", -999.5f, "-1,000"},
        {ReadoutFormat::altitude, "altitude", 1234567, "1,234,567"},
        {ReadoutFormat::verticalSpeed, "verticalSpeed", 1234, "+1230"},
        {ReadoutFormat::verticalSpeed, "verticalSpeed", 5, "+10"},
        {ReadoutFormat::verticalSpeed, "verticalSpeed", 4, "0"},
        {ReadoutFormat::verticalSpeed, "verticalSpeed", -5, "-10"},
        {ReadoutFormat::verticalSpeed, "verticalSpeed", -1234, "-1230"},
        {ReadoutFormat::verticalSpeed, "verticalSpeed", 14.9f, "+10"},
        {ReadoutFormat::verticalSpeed, "verticalSpeed", 15, "+20"},
        {ReadoutFormat::verticalSpeed, "verticalSpeed", -14.9f, "-10"},
        {ReadoutFormat::pressure, "pressure", 1013.25f, "Q1013"},
        {ReadoutFormat::temperature, "temperature", 15, "+15\u00B0C"},
        {ReadoutFormat::temperature, "temperature", 0.4f, "0\u00B0C"},
        {ReadoutFormat::temperature, "temperature", -3.5f, "-4\u00B0C"},
        {ReadoutFormat::temperature, "temperature", 0.5f, "+1\u00B0C"},
        {ReadoutFormat::temperature, "temperature", -0.5f, "-1\u00B0C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.format(c.value), c.expected) << c.name << "(" << c.value << ")";
    }
}

TEST(ReadoutFormat, NonFiniteAndHugeValuesPrintTheMissingMark) {
    std::string (*const formats[])(float) = {
        ReadoutFormat::heading,       ReadoutFormat::speed,    ReadoutFormat::altitude,
        ReadoutFormat::verticalSpeed, ReadoutFormat::pressure, ReadoutFormat::temperature,
    };
    for (auto format : formats) {
        for (float bad : {nan, inf, -inf, 1e19f, std::numeric_limits<float>::max()}) {
            EXPECT_EQ(format(bad), "\u2014") << bad;
        }
        if (format != ReadoutFormat::speed) {
            EXPECT_EQ(format(-1e19f), "\u2014");
        }
    }
    // A negative huge speed clamps to zero first, so it is a valid reading.
    EXPECT_EQ(ReadoutFormat::speed(-1e30f), "0");
}

}  // namespace
