#include "account/views/AccountGallery.h"

#include "account/AccountModel.h"
#include "account/views/AccountSheet.h"
#include "account/views/FeedbackWindow.h"
#include "sys/dispatch/MainQueue.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace jovra {
namespace {

using namespace account;

constexpr const char* base = "https://account.example";

// Answers each path with one canned reply; a path without one gets a 500.
class CannedTransport : public AccountTransport {
public:
    std::map<std::string, HttpReply> replies;
    std::variant<HttpReply, TransportError> perform(const HttpRequest& request) override {
        const auto path = request.url.substr(std::string(base).size() + 1);
        const auto found = replies.find(path.substr(0, path.find('?')));
        return found != replies.end() ? found->second : HttpReply{500, "{}"};
    }
};

class NoStore : public AccountStore {
public:
    NoStore(std::optional<AccountRecord> record, bool memoryOnly)
        : record_(std::move(record)), memoryOnly_(memoryOnly) {}
    std::optional<AccountRecord> load() override { return record_; }
    void save(const AccountRecord&) override {}
    void clear() override {}
    bool isMemoryOnly() const override { return memoryOnly_; }

private:
    std::optional<AccountRecord> record_;
    bool memoryOnly_;
};

// A model whose requests run at once, or never while held (to show a request in flight).
struct CannedAccount {
    // The keyring answers at once, never (the record is still being read), or
    // is missing (a sign-in lasts for this run).
    enum class Keyring { answers, silent, missing };

    explicit CannedAccount(bool signedIn, Keyring keyring = Keyring::answers) {
        std::optional<AccountRecord> record;
        if (signedIn) record = AccountRecord{{"at", "rt", 4e9, "u1", "pilot@example.com"}};
        const AccountEndpoint endpoint(transport, base, "pk_gallery");
        auto now = [] { return 1.9e9; };
        model = AccountModel::make({SupabaseAuth(endpoint, now), AccountAPI(endpoint),
                                    std::make_shared<NoStore>(record, keyring == Keyring::missing), now,
                                    [held = held](std::function<void()> job) {
                                        if (!*held) job();
                                    },
                                    main,
                                    keyring == Keyring::silent ? AccountModel::Executor([](std::function<void()>) {})
                                                               : AccountModel::Executor()});
        settle();  // the stored record is read, unless the keyring is silent
    }
    void settle() { main->runPending(); }

    std::shared_ptr<CannedTransport> transport = std::make_shared<CannedTransport>();
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
    std::shared_ptr<bool> held = std::make_shared<bool>(false);
    std::shared_ptr<AccountModel> model;
};

std::unique_ptr<QWidget> sheet(bool signedIn, const std::function<void(CannedAccount&, AccountSheet&)>& stage,
                               CannedAccount::Keyring keyring = CannedAccount::Keyring::answers) {
    CannedAccount account(signedIn, keyring);
    auto view = std::make_unique<AccountSheet>(account.model);
    stage(account, *view);
    account.settle();
    return view;
}

void askForCode(CannedAccount& account, AccountSheet& view, int status) {
    account.transport->replies["auth/v1/otp"] = {status, "{}"};
    view.emailField()->setText(" Pilot@Example.com");
    view.sendCodeButton()->click();
    account.settle();
}

std::unique_ptr<QWidget> feedback(bool signedIn, const std::function<void(CannedAccount&, FeedbackWindow&)>& stage) {
    CannedAccount account(signedIn);
    const AccountSettings settings{"", "", "https://jovra.example/support#desktop", "support@jovra.example"};
    auto view = std::make_unique<FeedbackWindow>(account.model, settings, FeedbackWindow::Hooks{});
    stage(account, *view);
    account.settle();
    return view;
}

void write(FeedbackWindow& view) {
    view.kindButton(Feedback::Kind::suggestion)->click();
    view.messageEditor()->setPlainText(
        "Could Center View also be bound to a joystick button? On long flights I re-centre often and reaching "
        "for the keyboard pulls my head off the view.");
    view.replyToggle()->click();
}

void sendWith(CannedAccount& account, FeedbackWindow& view, HttpReply reply) {
    account.transport->replies["functions/v1/account"] = std::move(reply);
    write(view);
    view.sendButton()->click();
}

}  // namespace

const std::map<std::string, std::function<std::unique_ptr<QWidget>()>>& accountGalleryStates() {
    static const std::map<std::string, std::function<std::unique_ptr<QWidget>()>> all{
        {"account-email",
         [] {
             return sheet(false, [](CannedAccount&, AccountSheet& v) { v.emailField()->setText("pilot@example.com"); });
         }},
        {"account-code", [] { return sheet(false, [](CannedAccount& a, AccountSheet& v) { askForCode(a, v, 200); }); }},
        {"account-code-busy",
         [] {
             return sheet(false, [](CannedAccount& a, AccountSheet& v) {
                 askForCode(a, v, 200);
                 *a.held = true;
                 v.codeField()->setText("482 913");
                 v.signInButton()->click();
             });
         }},
        {"account-problem",
         [] { return sheet(false, [](CannedAccount& a, AccountSheet& v) { askForCode(a, v, 429); }); }},
        {"account-signed-in", [] { return sheet(true, [](CannedAccount&, AccountSheet&) {}); }},
        {"account-reading",
         [] {
             return sheet(
                 true, [](CannedAccount&, AccountSheet&) {}, CannedAccount::Keyring::silent);
         }},
        {"account-no-keyring",
         [] {
             return sheet(
                 true, [](CannedAccount&, AccountSheet&) {}, CannedAccount::Keyring::missing);
         }},
        {"feedback-form", [] { return feedback(true, [](CannedAccount&, FeedbackWindow& v) { write(v); }); }},
        {"feedback-sending",
         [] {
             return feedback(true, [](CannedAccount& a, FeedbackWindow& v) {
                 *a.held = true;
                 sendWith(a, v, {200, "{}"});
             });
         }},
        {"feedback-error",
         [] {
             return feedback(true, [](CannedAccount& a, FeedbackWindow& v) {
                 sendWith(a, v, {429, R"({"code":"too_many_feedback"})"});
             });
         }},
        {"feedback-thanks",
         [] {
             return feedback(true, [](CannedAccount& a, FeedbackWindow& v) {
                 sendWith(a, v, {200, R"({"reply_wanted":true})"});
             });
         }},
        {"feedback-signed-out", [] { return feedback(false, [](CannedAccount&, FeedbackWindow&) {}); }},
    };
    return all;
}

}  // namespace jovra
