#include "account/Feedback.h"

#include <charconv>

#include <sys/utsname.h>

#include "account/AccountText.h"

namespace jovra::account {

std::string_view Feedback::rawValue(Kind kind) {
    switch (kind) {
    case Kind::bug: return "bug";
    case Kind::suggestion: return "suggestion";
    case Kind::question: break;
    }
    return "question";
}

std::optional<Feedback::Kind> Feedback::kindFromRawValue(std::string_view raw) {
    for (const auto kind : allKinds) {
        if (rawValue(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string_view Feedback::title(Kind kind) {
    switch (kind) {
    case Kind::bug: return "Bug Report";
    case Kind::suggestion: return "Feature Suggestion";
    case Kind::question: break;
    }
    return "General Question";
}

bool Feedback::isValid() const {
    const auto body = text::trimmed(message);
    // Cheap bound first: every character takes at least one byte.
    if (body.empty()) {
        return false;
    }
    return body.size() <= maxMessageCharacters || text::characterCount(body) <= maxMessageCharacters;
}

OsVersion OsVersion::parse(std::string_view release) {
    int parts[3] = {0, 0, 0};
    const char* p = release.data();
    const char* end = release.data() + release.size();
    for (int i = 0; i < 3 && p < end; ++i) {
        auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc{}) {
            parts[i] = 0;
            break;
        }
        p = next;
        if (p == end || *p != '.') {
            break;
        }
        ++p;
    }
    return {parts[0], parts[1], parts[2]};
}

OsVersion OsVersion::current() {
    utsname info{};
    if (uname(&info) != 0) {
        return {};
    }
    return parse(info.release);
}

FeedbackDiagnostics feedbackDiagnostics(std::string_view trackingState, std::string_view xplaneLink,
                                        const BundleInfo& bundle, OsVersion os) {
#if defined(__aarch64__)
    constexpr const char* kArchitecture = "arm64";
#else
    constexpr const char* kArchitecture = "x86_64";
#endif
    return {
        {"app_version", bundle.shortVersion.value_or("?")},
        {"app_build", bundle.build.value_or("?")},
        {"macos_version", std::to_string(os.major) + "." + std::to_string(os.minor) + "." + std::to_string(os.patch)},
        {"architecture", kArchitecture},
        {"tracking_state", std::string(trackingState)},
        {"xplane_link", std::string(xplaneLink)},
    };
}

}  // namespace jovra::account
