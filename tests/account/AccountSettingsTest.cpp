/*
 * Checks where the account settings come from and which support links they yield. One test reads a
 * settings file and an environment lookup together, the other builds settings directly and asks
 * for the web and mail links. An unusable value comes out as empty text or as no link rather than
 * as an error.
 */
#include <filesystem>
#include <map>

#include <stdlib.h>

#include <gtest/gtest.h>

#include "account/AccountSettings.h"
#include "sys/settings/UserDefaults.h"

namespace jovra::account {
namespace {

TEST(AccountSettings, EnvironmentOverridesTheSettingsFile) {
    // mkdtemp writes the folder's name over the X characters, so this must be a writable array.
    char folder[] = "/tmp/jovra-account-settings-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const auto file = std::filesystem::path(folder) / "settings.json";
    UserDefaults defaults(file);
    defaults.set(AccountSettings::baseURLKey, "https://file.example.test");
    defaults.set(AccountSettings::publishableKeyKey, "pk_file");
    defaults.set(AccountSettings::supportEmailKey, std::int64_t{42});  // wrong type: ignored

    const std::map<std::string, std::string> env{{AccountSettings::publishableKeyVariable, "pk_env"},
                                                 {AccountSettings::supportPageVariable, ""}};
    // Answers like getenv: null for a name that is not set, otherwise a pointer to its text, which
    // stays valid while env lives.
    const auto lookup = [&](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    const auto settings = AccountSettings::read(&defaults, lookup);
    EXPECT_EQ(settings.baseURL, "https://file.example.test");
    EXPECT_EQ(settings.publishableKey, "pk_env");
    EXPECT_EQ(settings.supportPage, "");
    EXPECT_EQ(settings.supportEmail, "");

    // Neither source has to exist: without a file and with an empty lookup, the fields are simply
    // empty.
    const auto none = AccountSettings::read(nullptr, {});
    EXPECT_TRUE(none.baseURL.empty() && none.publishableKey.empty());
    std::filesystem::remove_all(folder);
}

TEST(AccountSettings, SupportLinksAreCheckedBeforeUse) {
    struct Case {
        const char* page;
        const char* email;
        std::optional<std::string> pageURL;
        std::optional<std::string> mailURL;
    };
    // The page must use https, and a fragment such as #desktop is kept. In an address, a question
    // mark would start header fields of its own, such as cc, and bytes outside ASCII are refused
    // too.
    const Case cases[] = {
        {"https://maker.example/support#desktop", "help@maker.example", "https://maker.example/support#desktop",
         "mailto:help@maker.example?subject=JOVRA%20Desktop%20support"},
        {"http://maker.example/support", "help@maker.example?cc=x@y.z", std::nullopt, std::nullopt},
        {"javascript:alert(1)", "not an address", std::nullopt, std::nullopt},
        {"https://maker.example/sup port", "h\xC3\xA9lp@maker.example", std::nullopt, std::nullopt},
        {"", "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const AccountSettings settings{"", "", c.page, c.email};
        EXPECT_EQ(settings.supportPageURL(), c.pageURL) << c.page;
        EXPECT_EQ(settings.supportMailURL(), c.mailURL) << c.email;
    }
}

}  // namespace
}  // namespace jovra::account
