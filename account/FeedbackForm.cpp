#include "account/FeedbackForm.h"

#include "account/AccountText.h"
#include "link/DesktopPoseSender.h"

namespace jovra::account {

std::shared_ptr<FeedbackForm> FeedbackForm::make() {
    std::shared_ptr<FeedbackForm> form(new FeedbackForm());
    form->draft_.clientID = Uuid::random();
    return form;
}

FeedbackForm::Content FeedbackForm::content(bool signedIn) const {
    if (sent_) {
        return Content::thanks;
    }
    return signedIn ? Content::form : Content::signedOut;
}

std::size_t FeedbackForm::characterCount() const { return text::characterCount(text::trimmed(draft_.message)); }

std::string FeedbackForm::counterText() const {
    return std::to_string(characterCount()) + " / " + std::to_string(Feedback::maxMessageCharacters);
}

bool FeedbackForm::counterOverLimit() const { return characterCount() > Feedback::maxMessageCharacters; }

bool FeedbackForm::canSend() const { return !sending_ && draft_.isValid(); }

std::string_view FeedbackForm::sendTitle() const { return sending_ ? "Sending\u2026" : "Send"; }

void FeedbackForm::send(AccountModel& model, const FeedbackDiagnostics& diagnostics) {
    sending_ = true;
    error_.reset();
    notify();
    // The draft stays as it is: a failed send goes again with the same client identifier.
    model.sendFeedback(draft_, diagnostics, [weak = weak_from_this()](AccountResult<bool> result) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (result) {
            self->sent_ = result.value();
        } else {
            self->error_ = result.error();
        }
        self->sending_ = false;
        self->notify();
    });
}

void FeedbackForm::sendAnother() {
    draft_ = Feedback{};
    draft_.clientID = Uuid::random();
    sent_.reset();
    notify();
}

void FeedbackForm::notify() const {
    if (changed_) {
        changed_();
    }
}

std::string FeedbackForm::replyToggleTitle(const std::optional<AccountRecord>& record) {
    return "Reply to me at " + (record ? record->session.email : std::string());
}

std::string FeedbackForm::thanksDetail(bool replyWanted, const std::optional<AccountRecord>& record) {
    if (!replyWanted) {
        return "You didn't ask for a reply, so we won't email you about it.";
    }
    return "We'll reply by email to " + (record ? record->session.email : std::string("your account's address")) + ".";
}

std::string_view FeedbackForm::trackingState(bool isRunning, bool isPaused) {
    if (!isRunning) {
        return "stopped";
    }
    return isPaused ? "paused" : "running";
}

FeedbackDiagnostics FeedbackForm::diagnostics(const AppState& app, const BundleInfo& bundle, OsVersion os) {
    return feedbackDiagnostics(trackingState(app.isRunning, app.isPaused), DesktopPoseSender::linkName(app.link),
                               bundle, os);
}

}  // namespace jovra::account
