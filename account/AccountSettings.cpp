#include "account/AccountSettings.h"

#include <algorithm>

#include "account/AccountModel.h"
#include "sys/settings/UserDefaults.h"

namespace jovra::account {

AccountSettings AccountSettings::read(const UserDefaults* defaults, const Environment& environment) {
    const auto value = [&](const char* key, const char* variable) -> std::string {
        if (environment) {
            if (const char* v = environment(variable); v != nullptr && *v != '\0') {
                return v;
            }
        }
        if (defaults != nullptr) {
            if (const auto read = defaults->readString(key); read.found()) {
                return read.value;
            }
        }
        return {};
    };
    return {value(baseURLKey, baseURLVariable), value(publishableKeyKey, publishableKeyVariable),
            value(supportPageKey, supportPageVariable), value(supportEmailKey, supportEmailVariable)};
}

namespace {

bool isVisibleASCII(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

}  // namespace

std::optional<std::string> AccountSettings::supportPageURL() const {
    if (!isVisibleASCII(supportPage) || supportPage.rfind("https://", 0) != 0 || supportPage.size() <= 8) {
        return std::nullopt;
    }
    return supportPage;
}

std::optional<std::string> AccountSettings::supportMailURL() const {
    if (!isVisibleASCII(supportEmail) || !AccountModel::isPlausibleEmail(supportEmail) ||
        supportEmail.find_first_of("?&#%/:\"<>\\") != std::string::npos) {
        return std::nullopt;
    }
    return "mailto:" + supportEmail + "?subject=JOVRA%20Desktop%20support";
}

}  // namespace jovra::account
