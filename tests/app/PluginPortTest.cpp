#include "app/PluginPort.h"

#include <gtest/gtest.h>

namespace {

using jovra::PluginPort;

TEST(PluginPort, UnsetKeepsTheStandardPortQuietly) {
    const PluginPort p = PluginPort::from(nullptr);
    EXPECT_EQ(p.port, 49707);
    EXPECT_TRUE(p.warning.empty());
}

TEST(PluginPort, TakesAPortAndIgnoresAnythingElseWithAWarning) {
    struct Case {
        const char* text;
        std::uint16_t port;
        bool warned;
    };
    const Case cases[] = {
        {"40001", 40001, false}, {"1", 1, false},
        {"65535", 65535, false}, {"0", 49707, true},
        {"65536", 49707, true},  {"-5", 49707, true},
        {"", 49707, true},       {"123x", 49707, true},
        {" 4000", 49707, true},  {"99999999999999999999", 49707, true},
    };
    for (const Case& c : cases) {
        const PluginPort p = PluginPort::from(c.text);
        EXPECT_EQ(p.port, c.port) << c.text;
        EXPECT_EQ(!p.warning.empty(), c.warned) << c.text;
    }
}

}  // namespace
