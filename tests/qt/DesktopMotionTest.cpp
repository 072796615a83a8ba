#include "platform/qt/DesktopMotion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each case runs in a process of its own (ctest), so GSettings picks its backend
// from this case's environment: a key file in a scratch config folder.
class DesktopMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = fs::temp_directory_path() / ("jovra-motion-" + std::to_string(::getpid()));
        fs::create_directories(home / "glib-2.0/settings");
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
    }
    void TearDown() override { fs::remove_all(home); }
    void write(const fs::path& file, const std::string& text) { std::ofstream(home / file) << text; }
    fs::path home;
};

TEST_F(DesktopMotionTest, GnomeAnimationsOffReduceMotion) {
    write("glib-2.0/settings/keyfile", "[org/gnome/desktop/interface]\nenable-animations=false\n");
    EXPECT_TRUE(jovra::DesktopMotion::reduced());
}

TEST_F(DesktopMotionTest, KdeInstantAnimationsReduceMotion) {
    write("kdeglobals", "[KDE]\nAnimationDurationFactor=0\n");
    EXPECT_TRUE(jovra::DesktopMotion::reduced());
}

TEST_F(DesktopMotionTest, MotionStaysOnWhenNeitherDesktopSaysOtherwise) {
    EXPECT_FALSE(jovra::DesktopMotion::reduced());
}

}  // namespace
