#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account/AccountAPI.h"
#include "account/AccountRecord.h"
#include "account/AccountResult.h"
#include "account/AccountStore.h"
#include "account/Feedback.h"
#include "account/SupabaseAuth.h"
#include "sys/dispatch/ChangeSignal.h"
#include "sys/dispatch/MainQueue.h"

namespace jovra::account {

// The account as the views see it: the sign-in by e-mailed code, the stored
// record, signing out, and (AccountModelRenewal.cpp) fresh tokens, one renewal
// at a time and authorised calls. Lives on the main thread; requests run on a
// background executor and the store's calls on a keyring executor of their own,
// and both resume on the main one, holding the model weakly, so an answer that
// arrives after the model is gone is dropped.
class AccountModel : public std::enable_shared_from_this<AccountModel> {
public:
    struct Phase {
        // reading: the stored record has not been read yet, so whether the user
        // is signed in is not known.
        enum class Step { reading, email, code, signedIn };
        Step step = Step::email;
        std::string address;  // the address a code was sent to, for code

        static Phase reading() { return {Step::reading, {}}; }
        static Phase email() { return {Step::email, {}}; }
        static Phase code(std::string address) { return {Step::code, std::move(address)}; }
        static Phase signedIn() { return {Step::signedIn, {}}; }
        // Addresses compare as Unicode text: canonically equivalent forms are equal.
        bool operator==(const Phase& other) const;
    };

    struct Note {
        std::string text;
        bool isProblem = false;
        bool operator==(const Note&) const = default;
    };

    // Runs a request job on a worker thread.
    using Executor = std::function<void(std::function<void()>)>;

    enum class Field { phase, record, busy, note, showSheet, memoryOnly };

    struct Dependencies {
        SupabaseAuth auth;
        AccountAPI api;
        std::shared_ptr<AccountStore> store;
        std::function<double()> now;  // seconds since 1970
        Executor background;
        std::shared_ptr<MainQueue> main;
        // Runs the store's calls in the order given, one at a time, off the main
        // thread: a keyring may not answer for long. None runs them at once (tests).
        Executor keyring = {};
    };

    template <class T>
    using Completion = std::function<void(AccountResult<T>)>;

    static constexpr double renewalMarginSec = 60;

    // Starts reading the stored record (phase reading until it arrives); call on
    // the main thread.
    static std::shared_ptr<AccountModel> make(Dependencies dependencies);

    const Phase& phase() const { return phase_; }
    const std::optional<AccountRecord>& record() const { return record_; }
    bool busy() const { return busy_; }
    const std::optional<Note>& note() const { return note_; }
    bool showSheet() const { return showSheet_; }
    void setShowSheet(bool show);
    // True once the store has said that no keyring answered: a sign-in then lasts
    // for this run only.
    bool memoryOnly() const { return memoryOnly_; }

    // Told on the main thread after each change of a published field.
    ChangeSignal<Field>& changed() { return changed_; }

    // Sign-in. Each ends in note and calls done (if given) once it has finished.
    void sendCode(std::string_view typed, std::function<void()> done = {});
    void verifyCode(std::string_view typed, std::function<void()> done = {});
    void useDifferentEmail();
    // Signs out here at once and ends the old session at the service in the background.
    void signOut();
    void signOutLocally(std::optional<Note> note);

    static Note noteText(AccountError error);
    static bool isPlausibleEmail(std::string_view address);

    // Session renewal and authorised calls.
    bool isExpiring(const AuthSession& session) const;
    void freshSession(Completion<std::string> done);
    void renewSession(Completion<AuthSession> done);
    // Runs operation (on the background executor) with a fresh token; when the
    // service says the session ended, renews once and runs it once more.
    template <class T>
    void authorised(std::function<AccountResult<T>(const std::string& token)> operation, Completion<T> done);
    void sendFeedback(const Feedback& feedback, const FeedbackDiagnostics& diagnostics, Completion<bool> done);

    static const Note& sessionEndedNote();
    static const Note& otherServiceNote();

private:
    explicit AccountModel(Dependencies dependencies);

    void adopt(const AuthSession& session);
    void recordRead(std::optional<AccountRecord> stored, bool memoryOnly);
    // The record of a session issued by the service configured now.
    AccountRecord recordOf(const AuthSession& session) const;
    void save(const AccountRecord& record);
    void clearStore();
    void setPhase(Phase phase);
    void setRecord(std::optional<AccountRecord> record);
    void setBusy(bool busy);
    void setNote(std::optional<Note> note);
    void setMemoryOnly(bool memoryOnly);
    bool isSameUser(const AuthSession& session) const;
    void endAtService(const AuthSession& session);
    void finishRenewal(const AuthSession& old, AccountResult<AuthSession> result);

    // Runs work in the background and resume(model, result) back on the main queue.
    template <class Work, class Resume>
    void inBackground(Work work, Resume resume);
    // The same on the keyring executor.
    template <class Work, class Resume>
    void onKeyring(Work work, Resume resume);
    template <class Work, class Resume>
    void runOn(const Executor& executor, Work work, Resume resume);

    template <class T>
    void retryAuthorised(std::function<AccountResult<T>(const std::string&)> operation, Completion<T> done);

    SupabaseAuth auth_;
    AccountAPI api_;
    std::shared_ptr<AccountStore> store_;
    std::function<double()> now_;
    Executor background_;
    std::shared_ptr<MainQueue> main_;
    Executor keyring_;

    Phase phase_;
    std::optional<AccountRecord> record_;
    bool busy_ = false;
    std::optional<Note> note_;
    bool showSheet_ = false;
    bool memoryOnly_ = false;

    // Callers waiting for the one renewal in flight; none when no renewal runs.
    std::optional<std::vector<Completion<AuthSession>>> renewing_;

    ChangeSignal<Field> changed_;
};

template <class Work, class Resume>
void AccountModel::inBackground(Work work, Resume resume) {
    runOn(background_, std::move(work), std::move(resume));
}

template <class Work, class Resume>
void AccountModel::onKeyring(Work work, Resume resume) {
    runOn(keyring_, std::move(work), std::move(resume));
}

template <class Work, class Resume>
void AccountModel::runOn(const Executor& executor, Work work, Resume resume) {
    auto job = [work = std::move(work), resume = std::move(resume), weak = weak_from_this(), main = main_]() mutable {
        auto result = work();
        main->async([weak, resume = std::move(resume), result = std::move(result)]() mutable {
            if (auto self = weak.lock()) {
                resume(*self, std::move(result));
            }
        });
    };
    if (executor) {
        executor(std::move(job));
    } else {
        job();
    }
}

template <class T>
void AccountModel::authorised(std::function<AccountResult<T>(const std::string&)> operation, Completion<T> done) {
    freshSession([weak = weak_from_this(), operation, done](AccountResult<std::string> token) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!token) {
            if (isError(token.failure(), AccountError::sessionEnded)) {
                self->retryAuthorised(operation, done);
            } else {
                done(token.failure());
            }
            return;
        }
        self->inBackground([operation, token = token.value()] { return operation(token); },
                           [operation, done](AccountModel& model, AccountResult<T> result) {
                               if (!result && isError(result.failure(), AccountError::sessionEnded)) {
                                   model.retryAuthorised(operation, done);
                               } else {
                                   done(std::move(result));
                               }
                           });
    });
}

template <class T>
void AccountModel::retryAuthorised(std::function<AccountResult<T>(const std::string&)> operation, Completion<T> done) {
    renewSession([weak = weak_from_this(), operation, done](AccountResult<AuthSession> renewed) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!renewed) {
            done(renewed.failure());
            return;
        }
        self->inBackground([operation, token = renewed.value().accessToken] { return operation(token); },
                           [done, session = renewed.value()](AccountModel& model, AccountResult<T> result) {
                               if (!result && isError(result.failure(), AccountError::sessionEnded)) {
                                   // Refused even with a renewed session: it has ended for good.
                                   if (model.isSameUser(session)) {
                                       model.signOutLocally(sessionEndedNote());
                                   }
                                   done(AccountError::sessionEnded);
                               } else {
                                   done(std::move(result));
                               }
                           });
    });
}

}  // namespace jovra::account
