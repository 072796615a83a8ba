#include "account/AccountModel.h"

#include <algorithm>

#include "account/AccountText.h"

namespace jovra::account {
namespace {

constexpr std::size_t kMaxEmailCharacters = 254;
constexpr std::size_t kMinCodeDigits = 6;
constexpr std::size_t kMaxCodeDigits = 10;

// The code as typed without blanks and hyphens, or none unless 6 to 10 ASCII digits.
std::optional<std::string> codeDigits(std::string_view typed) {
    auto code = text::withoutWhitespace(typed);
    code.erase(std::remove(code.begin(), code.end(), '-'), code.end());
    if (code.size() < kMinCodeDigits || code.size() > kMaxCodeDigits ||
        !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return code;
}

}  // namespace

bool AccountModel::Phase::operator==(const Phase& other) const {
    return step == other.step && (step != Step::code || text::canonicallyEqual(address, other.address));
}

AccountModel::AccountModel(Dependencies d)
    : auth_(std::move(d.auth)),
      api_(std::move(d.api)),
      store_(std::move(d.store)),
      now_(std::move(d.now)),
      background_(std::move(d.background)),
      main_(std::move(d.main)),
      keyring_(std::move(d.keyring)),
      phase_(Phase::reading()) {}

std::shared_ptr<AccountModel> AccountModel::make(Dependencies dependencies) {
    std::shared_ptr<AccountModel> model(new AccountModel(std::move(dependencies)));
    model->onKeyring(
        [store = model->store_] {
            auto stored = store->load();
            return std::make_pair(std::move(stored), store->isMemoryOnly());
        },
        [](AccountModel& m, std::pair<std::optional<AccountRecord>, bool> read) {
            m.recordRead(std::move(read.first), read.second);
        });
    return model;
}

void AccountModel::recordRead(std::optional<AccountRecord> stored, bool memoryOnly) {
    setMemoryOnly(memoryOnly);
    std::optional<Note> note;
    if (stored && !stored->service.empty() && stored->service != auth_.serviceURL()) {
        // Its tokens go to no other service. The item stays: it signs the user in
        // again should that service be set up again.
        stored.reset();
        note = otherServiceNote();
    } else if (stored && stored->service.empty() && auth_.serviceURL()) {
        // Stored before records named their service: taken as issued by the one set
        // up now, so that no one is signed out by the update, and stored so, so that
        // a later change of service does not carry it along.
        stored = recordOf(stored->session);
        save(*stored);
    }
    setRecord(stored);
    setPhase(stored ? Phase::signedIn() : Phase::email());
    setNote(std::move(note));
}

AccountRecord AccountModel::recordOf(const AuthSession& session) const {
    return AccountRecord{session, auth_.serviceURL().value_or(std::string())};
}

void AccountModel::save(const AccountRecord& record) {
    onKeyring(
        [store = store_, record] {
            store->save(record);
            return store->isMemoryOnly();
        },
        [](AccountModel& m, bool memoryOnly) { m.setMemoryOnly(memoryOnly); });
}

void AccountModel::clearStore() {
    onKeyring(
        [store = store_] {
            store->clear();
            return store->isMemoryOnly();
        },
        [](AccountModel& m, bool memoryOnly) { m.setMemoryOnly(memoryOnly); });
}

void AccountModel::setShowSheet(bool show) {
    if (showSheet_ != show) {
        showSheet_ = show;
        changed_.notify(Field::showSheet);
    }
}

void AccountModel::setPhase(Phase phase) {
    if (!(phase_ == phase) || phase_.address != phase.address) {
        phase_ = std::move(phase);
        changed_.notify(Field::phase);
    }
}

void AccountModel::setRecord(std::optional<AccountRecord> record) {
    record_ = std::move(record);
    changed_.notify(Field::record);
}

void AccountModel::setBusy(bool busy) {
    if (busy_ != busy) {
        busy_ = busy;
        changed_.notify(Field::busy);
    }
}

void AccountModel::setNote(std::optional<Note> note) {
    if (note_ != note) {
        note_ = std::move(note);
        changed_.notify(Field::note);
    }
}

void AccountModel::setMemoryOnly(bool memoryOnly) {
    if (memoryOnly_ != memoryOnly) {
        memoryOnly_ = memoryOnly;
        changed_.notify(Field::memoryOnly);
    }
}

AccountModel::Note AccountModel::noteText(AccountError error) { return {std::string(message(error)), true}; }

bool AccountModel::isPlausibleEmail(std::string_view address) {
    const auto at = address.find('@');
    if (at == std::string_view::npos || at == 0 || address.find('@', at + 1) != std::string_view::npos) {
        return false;
    }
    const auto domain = address.substr(at + 1);
    if (domain.find('.') == std::string_view::npos || domain.front() == '.' || domain.back() == '.') {
        return false;
    }
    if (text::containsWhitespace(address)) {
        return false;
    }
    return address.size() <= kMaxEmailCharacters || text::characterCount(address) <= kMaxEmailCharacters;
}

void AccountModel::sendCode(std::string_view typed, std::function<void()> done) {
    const auto finish = [&done] {
        if (done) {
            done();
        }
    };
    if (record_ || busy_ || phase_.step == Phase::Step::reading) {
        return finish();
    }
    auto address = text::lowercased(text::trimmed(typed));
    if (!isPlausibleEmail(address)) {
        setNote(noteText(AccountError::invalidEmail));
        return finish();
    }
    setBusy(true);
    setNote(std::nullopt);
    inBackground(
        [auth = auth_, address] { return auth.sendCode(address); },
        [address, done](AccountModel& model, AccountResult<Done> result) {
            if (result) {
                model.setPhase(Phase::code(address));
                model.setNote(
                    Note{"We've emailed a sign-in code to " + address + ". It can take a minute to arrive.", false});
            } else {
                model.setNote(noteText(result.error()));
            }
            model.setBusy(false);
            if (done) {
                done();
            }
        });
}

void AccountModel::verifyCode(std::string_view typed, std::function<void()> done) {
    const auto finish = [&done] {
        if (done) {
            done();
        }
    };
    if (phase_.step != Phase::Step::code || busy_) {
        return finish();
    }
    const auto pending = phase_;
    const auto code = codeDigits(typed);
    if (!code) {
        setNote(noteText(AccountError::invalidCode));
        return finish();
    }
    setBusy(true);
    setNote(std::nullopt);
    inBackground([auth = auth_, address = pending.address, code = *code] { return auth.verify(address, code); },
                 [pending, done](AccountModel& model, AccountResult<AuthSession> result) {
                     // The user may have started over while the request ran.
                     const bool stillPending = model.phase_ == pending;
                     if (result) {
                         if (stillPending) {
                             model.adopt(result.value());
                             model.setNote(Note{"You're signed in.", false});
                         } else {
                             model.endAtService(result.value());
                         }
                     } else if (stillPending) {
                         model.setNote(noteText(result.error()));
                     }
                     model.setBusy(false);
                     if (done) {
                         done();
                     }
                 });
}

void AccountModel::adopt(const AuthSession& session) {
    auto record = recordOf(session);
    setRecord(record);
    save(record);
    setPhase(Phase::signedIn());
}

void AccountModel::useDifferentEmail() {
    if (record_ || phase_.step == Phase::Step::reading) {
        return;
    }
    setPhase(Phase::email());
    setNote(std::nullopt);
}

void AccountModel::signOutLocally(std::optional<Note> note) {
    setRecord(std::nullopt);
    clearStore();
    setPhase(Phase::email());
    setNote(std::move(note));
}

void AccountModel::signOut() {
    if (!record_) {
        return;
    }
    const auto old = record_->session;
    signOutLocally(std::nullopt);
    endAtService(old);
}

void AccountModel::endAtService(const AuthSession& session) {
    inBackground(
        [auth = auth_, session] {
            auth.logout(session);
            return Done{};
        },
        [](AccountModel&, Done) {});
}

}  // namespace jovra::account
