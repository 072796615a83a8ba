#pragma once

#include <functional>
#include <optional>
#include <string>

namespace jovra {
class UserDefaults;
}

namespace jovra::account {

// Where the account service and the support links are: settings of the
// installation, never built into the program. The environment wins over the
// settings file, so a test or a staging run can point elsewhere.
struct AccountSettings {
    std::string baseURL;
    std::string publishableKey;
    std::string supportPage;
    std::string supportEmail;

    // Settings keys, and the environment variables that override them.
    static constexpr const char* baseURLKey = "accountServiceBaseURL";
    static constexpr const char* publishableKeyKey = "accountServicePublishableKey";
    static constexpr const char* supportPageKey = "supportPageURL";
    static constexpr const char* supportEmailKey = "supportEmail";
    static constexpr const char* baseURLVariable = "JOVRA_ACCOUNT_SERVICE_BASE_URL";
    static constexpr const char* publishableKeyVariable = "JOVRA_ACCOUNT_SERVICE_PUBLISHABLE_KEY";
    static constexpr const char* supportPageVariable = "JOVRA_SUPPORT_PAGE_URL";
    static constexpr const char* supportEmailVariable = "JOVRA_SUPPORT_EMAIL";

    using Environment = std::function<const char*(const char*)>;
    // A missing or non-text setting stays empty.
    static AccountSettings read(const UserDefaults* defaults, const Environment& environment);

    // The support page, only when it is an https address without blanks.
    std::optional<std::string> supportPageURL() const;
    // What Help & Support says when there is no page to open.
    static constexpr const char* noSupportPageText =
        "No support page is set up on this computer. Set supportPageURL (an https address) in settings.json, as "
        "the README describes.";
    // "mailto:" + the support address + the subject; none for an implausible
    // address or one that would add its own query.
    std::optional<std::string> supportMailURL() const;
};

}  // namespace jovra::account
