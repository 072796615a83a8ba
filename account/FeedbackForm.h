#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "account/AccountModel.h"
#include "account/Feedback.h"
#include "tracking/AppState.h"

namespace jovra::account {

// The feedback window's own state (the draft, whether a send runs, the failure
// of the last send, the service's answer) with the texts and enabled states it
// shows. The window draws this; everything else it shows comes from the model.
class FeedbackForm : public std::enable_shared_from_this<FeedbackForm> {
public:
    enum class Content { thanks, signedOut, form };

    // A fresh draft with a new client identifier.
    static std::shared_ptr<FeedbackForm> make();

    Feedback& draft() { return draft_; }
    const Feedback& draft() const { return draft_; }
    bool sending() const { return sending_; }
    const std::optional<AccountError>& error() const { return error_; }
    // None until a send succeeds; then the service's "reply_wanted".
    const std::optional<bool>& sent() const { return sent_; }

    // The thank-you page wins over the signed-out notice until "Send Another".
    Content content(bool signedIn) const;

    // User-perceived characters of the message without surrounding white space.
    std::size_t characterCount() const;
    std::string counterText() const;  // "n / 4000"
    bool counterOverLimit() const;
    bool canSend() const;
    std::string_view sendTitle() const;

    // Sends the draft as it is now. changed runs after sending starts and again
    // when it ends, on the main thread; an answer after the form is gone is dropped.
    void send(AccountModel& model, const FeedbackDiagnostics& diagnostics);
    // A new draft with a new client identifier; the thank-you page goes.
    void sendAnother();

    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

    static std::string replyToggleTitle(const std::optional<AccountRecord>& record);
    static std::string thanksDetail(bool replyWanted, const std::optional<AccountRecord>& record);
    // "stopped", "paused" or "running".
    static std::string_view trackingState(bool isRunning, bool isPaused);
    // What may go with the message, gathered whatever the draft's toggle says.
    static FeedbackDiagnostics diagnostics(const AppState& app, const BundleInfo& bundle, OsVersion os);

private:
    FeedbackForm() = default;
    void notify() const;

    Feedback draft_;
    bool sending_ = false;
    std::optional<AccountError> error_;
    std::optional<bool> sent_;
    std::function<void()> changed_;
};

namespace FeedbackText {
inline constexpr const char* windowTitle = "Send Feedback";
inline constexpr const char* thanksTitle = "Thanks \u2014 your message reached JOVRA.";
inline constexpr const char* sendAnother = "Send Another";
inline constexpr const char* done = "Done";
inline constexpr const char* signedOutTitle = "Sign in to send feedback";
inline constexpr const char* signedOutDetail =
    "Feedback is linked to your JOVRA account, so we can reply and keep spam out.";
inline constexpr const char* signedOutMailPrefix = "Not signed in? Email us at";
inline constexpr const char* openAccount = "Open Account";
inline constexpr const char* typeLabel = "Type";
inline constexpr const char* diagnosticsToggle = "Include app and Linux versions and tracking status";
inline constexpr const char* neverIncluded = "Never included: camera images, recordings, files or account details.";
inline constexpr const char* failedMailPrefix = "Your message wasn't sent. You can also email us at";
inline constexpr const char* helpAndSupport = "Help & Support";
inline constexpr const char* cancel = "Cancel";
}  // namespace FeedbackText

}  // namespace jovra::account
