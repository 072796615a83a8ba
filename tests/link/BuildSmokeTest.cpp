#include <gtest/gtest.h>

TEST(Build, VersionIsDefined) { EXPECT_STRNE(JOVRA_VERSION, ""); }
