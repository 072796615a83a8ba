#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "FakeAccountService.h"
#include "sys/dispatch/MainQueue.h"
#include "platform/http/AccountServices.h"
#include "tests/support/Eventually.h"

namespace jovra {
namespace {

using account::AccountError;
using account::AccountModel;
using testing::FakeAccountService;

// No Secret Service for these runs: the store keeps the record in memory, so
// the user's own keyring is never touched.
void withoutSecretService() {
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/jovra-test-bus", 1);
    unsetenv("DISPLAY");
}

// Runs the main queue until done is set; false if it never came.
template <class Flag>
bool runUntil(ManualMainQueue& main, const Flag& done) {
    return test::eventually(done, [&] { main.waitAndRun(0.1); });
}

// The service's answer to a sign-in or a refresh: session n of user u1.
FakeAccountService::Answer sessionAnswer(int n) {
    const auto id = std::to_string(n);
    return FakeAccountService::http(200, R"({"access_token":"a)" + id + R"(","refresh_token":"r)" + id +
                                             R"(","expires_in":3600,"user":{"id":"u1"}})");
}

// Runs the main queue until the model has read the stored record.
bool runUntilRead(ManualMainQueue& main, const AccountModel& model) {
    return runUntil(main, [&] { return model.phase().step != AccountModel::Phase::Step::reading; });
}

// Once the stored record is read, asks for a code for pilot@example.com and types
// one in; false if a step never finished.
bool signIn(ManualMainQueue& main, AccountModel& model) {
    bool sent = false;
    bool verified = false;
    if (!runUntilRead(main, model)) return false;
    model.sendCode("pilot@example.com", [&] { sent = true; });
    if (!runUntil(main, [&] { return sent; })) return false;
    model.verifyCode("123456", [&] { verified = true; });
    return runUntil(main, [&] { return verified; });
}

TEST(AccountServices, SignsInAndSendsFeedbackOverHttp) {
    withoutSecretService();
    FakeAccountService service;
    service.enqueue(FakeAccountService::http(200, "{}"));
    service.enqueue(sessionAnswer(1));
    service.enqueue(FakeAccountService::http(401, R"({"code":"bad_jwt"})"));
    service.enqueue(sessionAnswer(2));
    service.enqueue(FakeAccountService::http(200, R"({"reply_wanted":true})"));

    auto main = std::make_shared<ManualMainQueue>();
    AccountServices services({service.baseURL(), "pk_test_key", "", ""}, main);
    const auto& model = services.model();
    ASSERT_TRUE(runUntilRead(*main, *model));
    ASSERT_FALSE(model->record());

    bool sent = false;
    model->sendCode(" Pilot@Example.com ", [&] { sent = true; });
    ASSERT_TRUE(runUntil(*main, [&] { return sent; }));
    ASSERT_EQ(model->phase(), AccountModel::Phase::code("pilot@example.com"));

    bool verified = false;
    model->verifyCode("123-456", [&] { verified = true; });
    ASSERT_TRUE(runUntil(*main, [&] { return verified; }));
    ASSERT_TRUE(model->record());
    EXPECT_EQ(model->record()->session.email, "pilot@example.com");

    account::Feedback feedback;
    feedback.message = "The view jitters when I lean.";
    std::optional<account::AccountResult<bool>> result;
    model->sendFeedback(feedback, {}, [&](account::AccountResult<bool> r) { result = r; });
    ASSERT_TRUE(runUntil(*main, [&] { return result.has_value(); }));
    ASSERT_TRUE(result->ok());
    EXPECT_TRUE(result->value());
    EXPECT_EQ(model->record()->session.accessToken, "a2");

    const auto received = service.received();
    std::vector<std::string> targets;
    for (const auto& r : received) {
        targets.push_back(r.target);
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"/auth/v1/otp", "/auth/v1/verify", "/functions/v1/account",
                                                 "/auth/v1/token?grant_type=refresh_token", "/functions/v1/account"}));
    EXPECT_EQ(received[4].headers.at("authorization"), "Bearer a2");
    services.shutdown();
}

// A keyring that reads at once but finishes no write until released, as one
// waiting on its unlock prompt. A call on the GUI thread is noted and not held,
// so that fault shows as a failure rather than a hang.
class HeldKeyring : public account::AccountStore {
public:
    std::optional<account::AccountRecord> load() override {
        note("load");
        return std::nullopt;
    }
    void save(const account::AccountRecord&) override { hold("save"); }
    void clear() override { hold("clear"); }

    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }
    // The calls made so far, once they number `count` or the deadline passed.
    std::vector<std::string> calls(std::size_t count) {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::seconds(30), [&] { return calls_.size() >= count; });
        return calls_;
    }
    bool calledOnGui() {
        std::lock_guard lock(mutex_);
        return calledOnGui_;
    }

private:
    void note(const char* call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        calledOnGui_ = calledOnGui_ || std::this_thread::get_id() == gui_;
        wake_.notify_all();
    }
    void hold(const char* call) {
        note(call);
        if (std::this_thread::get_id() == gui_) return;
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return released_; });
    }

    const std::thread::id gui_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> calls_;
    bool calledOnGui_ = false;
    bool released_ = false;
};

TEST(AccountServices, AKeyringThatDoesNotAnswerHoldsUpNeitherTheAccountNorQuit) {
    FakeAccountService service;
    service.enqueue(FakeAccountService::http(200, "{}"));
    service.enqueue(sessionAnswer(1));
    auto keyring = std::make_shared<HeldKeyring>();
    auto main = std::make_shared<ManualMainQueue>();
    {
        AccountServices services({service.baseURL(), "pk", "", ""}, main, keyring);
        const auto& model = services.model();
        ASSERT_TRUE(signIn(*main, *model));
        // Signed in and out while the keyring still holds the save.
        ASSERT_EQ(model->phase(), AccountModel::Phase::signedIn());
        model->signOut();
        EXPECT_EQ(model->phase(), AccountModel::Phase::email());
        EXPECT_EQ(keyring->calls(2), (std::vector<std::string>{"load", "save"}));
        services.shutdown();  // leaves the held call behind
        main->runPending();
        EXPECT_FALSE(keyring->calledOnGui());
    }
    // Once the keyring answers, the calls given before quitting are made, in order.
    keyring->release();
    EXPECT_EQ(keyring->calls(3), (std::vector<std::string>{"load", "save", "clear"}));
}

// A service that answers a sign-in with an address no real one could be is
// misbehaving: nothing of its answer is kept.
TEST(AccountServices, AnAnswerWithAnOversizedAddressIsABadAnswer) {
    withoutSecretService();
    FakeAccountService service;
    service.enqueue(FakeAccountService::http(200, "{}"));
    service.enqueue(FakeAccountService::http(200, R"({"access_token":"a1","refresh_token":"r1","expires_in":3600,)"
                                                  R"("user":{"id":"u1","email":")" +
                                                      std::string(1'000'000 - 12, 'p') + R"(@example.com"}})"));
    auto main = std::make_shared<ManualMainQueue>();
    AccountServices services({service.baseURL(), "pk_test_key", "", ""}, main);
    const auto& model = services.model();
    ASSERT_TRUE(signIn(*main, *model));
    EXPECT_FALSE(model->record());
    EXPECT_EQ(model->phase(), AccountModel::Phase::code("pilot@example.com"));
    EXPECT_EQ(model->note(), AccountModel::noteText(AccountError::server));
}

TEST(AccountServices, WithoutServiceSettingsNothingIsSent) {
    withoutSecretService();
    FakeAccountService service;
    auto main = std::make_shared<ManualMainQueue>();
    for (const account::AccountSettings& settings :
         {account::AccountSettings{service.baseURL(), "", "", ""}, account::AccountSettings{"", "pk", "", ""}}) {
        AccountServices services(settings, main);
        ASSERT_TRUE(runUntilRead(*main, *services.model()));
        bool done = false;
        services.model()->sendCode("pilot@example.com", [&] { done = true; });
        ASSERT_TRUE(runUntil(*main, [&] { return done; }));
        EXPECT_EQ(services.model()->note(), AccountModel::noteText(AccountError::notConfigured));
    }
    EXPECT_TRUE(service.received().empty());
}

TEST(AccountServices, ShutdownDropsWhatIsStillInFlight) {
    withoutSecretService();
    FakeAccountService service;
    service.enqueue({FakeAccountService::http(200, "{}").raw, 60});
    auto main = std::make_shared<ManualMainQueue>();
    AccountServices services({service.baseURL(), "pk", "", ""}, main);
    ASSERT_TRUE(runUntilRead(*main, *services.model()));
    bool done = false;
    services.model()->sendCode("pilot@example.com", [&] { done = true; });
    while (service.received().empty()) {
        main->waitAndRun(0.01);
    }
    services.shutdown();
    services.model()->sendCode("pilot@example.com");  // after shutdown: dropped, nothing sent
    main->runPending();
    EXPECT_TRUE(done);  // the aborted request ended as a failure
    EXPECT_EQ(services.model()->note(), AccountModel::noteText(AccountError::offline));
    EXPECT_EQ(service.received().size(), 1u);
}

}  // namespace
}  // namespace jovra
