// The plug-in announces its port to this machine only, never on every interface:
// it listens on loopback alone.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <net/if.h>

#include <cstdint>
#include <vector>

#include "Discovery.h"

namespace {

TEST(Discovery, RegistersForThisMachineOnly) {
    // Loaded first, the stand-in is what the plug-in's dlopen("libdns_sd.so.1") finds.
    void* fake = dlopen(FAKE_DNS_SD_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fake, nullptr) << dlerror();
    auto interfaces = reinterpret_cast<const std::vector<std::uint32_t>* (*)()>(dlsym(fake, "FakeDnsSdInterfaces"));
    auto behave = reinterpret_cast<void (*)(bool)>(dlsym(fake, "FakeDnsSdBehave"));
    ASSERT_TRUE(interfaces && behave);
    const std::uint32_t localOnly = static_cast<std::uint32_t>(-1);
    const std::uint32_t loopback = if_nametoindex("lo");
    ASSERT_NE(loopback, 0u);

    struct Case {
        bool refuseLocalOnly;  // as Avahi's library does
        std::vector<std::uint32_t> expected;
    };
    for (const Case& c : {Case{false, {localOnly}}, Case{true, {localOnly, loopback}}}) {
        SCOPED_TRACE(c.refuseLocalOnly);
        behave(c.refuseLocalOnly);
        EXPECT_TRUE(DiscoveryStart(49707));
        EXPECT_EQ(*interfaces(), c.expected);
        DiscoveryStop();
    }
}

}  // namespace
