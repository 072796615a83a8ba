#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "flight/Uuid.h"

namespace jovra::account {

// Facts about this installation that may go with feedback, keyed as the service expects.
using FeedbackDiagnostics = std::map<std::string, std::string>;

// A feedback draft as the user writes it.
struct Feedback {
    enum class Kind { bug, suggestion, question };

    Kind kind = Kind::bug;
    std::string message;
    bool replyWanted = false;
    bool includeDiagnostics = false;
    Uuid clientID;

    bool operator==(const Feedback&) const = default;

    static constexpr std::array<Kind, 3> allKinds{Kind::bug, Kind::suggestion, Kind::question};
    static std::string_view rawValue(Kind kind);
    // Only an exact raw value names a kind.
    static std::optional<Kind> kindFromRawValue(std::string_view raw);
    // Title of the kind in the feedback window.
    static std::string_view title(Kind kind);

    static constexpr std::size_t maxMessageCharacters = 4000;
    // The trimmed message is not empty and has at most 4000 user-perceived characters.
    bool isValid() const;
};

struct BundleInfo {
    std::optional<std::string> shortVersion;
    std::optional<std::string> build;
};

struct OsVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    // The running kernel's release, from its leading numbers ("6.1.0-18-amd64" → 6.1.0).
    static OsVersion current();
    static OsVersion parse(std::string_view release);
};

// The six diagnostics entries. The OS key keeps the name the service's
// feedback function expects.
FeedbackDiagnostics feedbackDiagnostics(std::string_view trackingState, std::string_view xplaneLink,
                                        const BundleInfo& bundle, OsVersion osVersion);

}  // namespace jovra::account
