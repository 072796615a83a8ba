// Fresh tokens, one renewal at a time, and the sign-out when a session has
// ended for good: the second half of AccountModel.
#include "account/AccountModel.h"

namespace jovra::account {

const AccountModel::Note& AccountModel::sessionEndedNote() {
    static const Note note{std::string(message(AccountError::sessionEnded)), true};
    return note;
}

const AccountModel::Note& AccountModel::otherServiceNote() {
    static const Note note{
        "You were signed in with an account service other than the one set up now. Sign in again to continue.", true};
    return note;
}

bool AccountModel::isExpiring(const AuthSession& session) const {
    return now_() >= session.expiresAt - renewalMarginSec;
}

bool AccountModel::isSameUser(const AuthSession& session) const {
    return record_ && record_->session.userID == session.userID;
}

void AccountModel::freshSession(Completion<std::string> done) {
    if (!record_) {
        return done(AccountError::sessionEnded);
    }
    if (!isExpiring(record_->session)) {
        return done(record_->session.accessToken);
    }
    renewSession([done = std::move(done)](AccountResult<AuthSession> renewed) {
        if (renewed) {
            done(renewed.value().accessToken);
        } else {
            done(renewed.failure());
        }
    });
}

void AccountModel::renewSession(Completion<AuthSession> done) {
    if (renewing_) {
        renewing_->push_back(std::move(done));  // joins the renewal in flight
        return;
    }
    if (!record_) {
        return done(AccountError::sessionEnded);
    }
    const auto old = record_->session;
    renewing_.emplace();
    renewing_->push_back(std::move(done));
    inBackground(
        [auth = auth_, old] { return auth.refresh(old); },
        [old](AccountModel& model, AccountResult<AuthSession> result) { model.finishRenewal(old, std::move(result)); });
}

void AccountModel::finishRenewal(const AuthSession& old, AccountResult<AuthSession> result) {
    if (result) {
        // Keep it only for the user it was asked for: they may have signed out,
        // or someone else in, meanwhile.
        if (isSameUser(old)) {
            auto record = recordOf(result.value());
            setRecord(record);
            save(record);
        }
    } else if (isError(result.failure(), AccountError::sessionEnded) && isSameUser(old)) {
        signOutLocally(sessionEndedNote());
    }
    auto waiting = std::move(*renewing_);
    renewing_.reset();
    for (auto& done : waiting) {
        done(result);
    }
}

void AccountModel::sendFeedback(const Feedback& feedback, const FeedbackDiagnostics& diagnostics,
                                Completion<bool> done) {
    if (!record_) {
        return done(AccountError::sessionEnded);
    }
    if (!feedback.isValid()) {
        return done(AccountError::feedbackInvalid);
    }
    std::optional<FeedbackDiagnostics> sent;
    if (feedback.includeDiagnostics) {
        sent = diagnostics;
    }
    authorised<bool>(
        [api = api_, feedback, sent](const std::string& token) {
            return api.sendFeedback(feedback, sent ? &*sent : nullptr, token);
        },
        std::move(done));
}

}  // namespace jovra::account
