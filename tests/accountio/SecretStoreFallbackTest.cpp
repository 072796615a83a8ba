#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/secrets/SecretServiceAccountStore.h"

namespace jovra {
namespace {

namespace fs = std::filesystem;

bool anyFileHolds(const fs::path& root, const std::string& needle) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.find(needle) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(SecretStoreFallback, WithoutASecretServiceTheSessionStaysInMemoryOnly) {
    char pattern[] = "/tmp/jovra-nokeyring-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path home = pattern;
    setenv("HOME", pattern, 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home / "no-bus").string()).c_str(), 1);
    unsetenv("DISPLAY");

    const std::string token = "access-token-that-must-not-touch-disk";
    const account::AccountRecord record{{token, "refresh-" + token, 1.7e9, "user-1", "pilot@example.com"}};
    {
        SecretServiceAccountStore store(SecretServiceAccountStore::accountServiceName);
        EXPECT_FALSE(store.load());
        EXPECT_TRUE(store.isMemoryOnly());
        store.save(record);
        EXPECT_EQ(store.load(), record);
        store.clear();
        EXPECT_FALSE(store.load());
        store.save(record);
    }
    SecretServiceAccountStore nextLaunch(SecretServiceAccountStore::accountServiceName);
    EXPECT_FALSE(nextLaunch.load());

    EXPECT_FALSE(anyFileHolds(home, token));
    EXPECT_FALSE(anyFileHolds(home, "refresh-" + token));
    fs::remove_all(home);
}

// The D-Bus layer's error quotes what it was given, here the bus address: the log
// line shows its controls escaped and stays one line.
TEST(SecretStoreFallback, TheSecretServicesErrorReachesTheLogWithItsControlsEscaped) {
    setenv("DBUS_SESSION_BUS_ADDRESS", "\x1b[31m\x07\nJOVRA Desktop: forged \x9b", 1);
    unsetenv("DISPLAY");
    SecretServiceAccountStore store("test.jovra.escaped");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(store.load());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store.isMemoryOnly());
    EXPECT_NE(log.find("\\x1b[31m\\x07\\x0aJOVRA Desktop: forged \\x9b"), std::string::npos) << log;
    EXPECT_EQ(log.find_first_of("\x1b\x07\x9b"), std::string::npos) << log;
    EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
}

}  // namespace
}  // namespace jovra
