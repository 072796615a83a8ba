#include "app/Updates.h"

#include <gtest/gtest.h>

#include <string>

// The running version is what the update check compares with the feed's: text
// that is not a dotted number would never be offered a newer version.
TEST(Build, VersionIsADottedNumberTheUpdateCheckCanCompare) {
    const std::string version = JOVRA_VERSION;
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(jovra::Updates::compareVersions(version, version), 0) << version;
    EXPECT_EQ(jovra::Updates::compareVersions(version + ".1", version), 1) << version;
    EXPECT_EQ(jovra::Updates::compareVersions("0", version), -1) << version << " is no released version";
}
