#include <cstdlib>
#include <filesystem>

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

TEST(AccountServices, SignsInAndSendsFeedbackOverHttp) {
    withoutSecretService();
    FakeAccountService service;
    service.enqueue(FakeAccountService::http(200, "{}"));
    service.enqueue(FakeAccountService::http(
        200, R"({"access_token":"a1","refresh_token":"r1","expires_in":3600,"user":{"id":"u1"}})"));
    service.enqueue(FakeAccountService::http(401, R"({"code":"bad_jwt"})"));
    service.enqueue(FakeAccountService::http(
        200, R"({"access_token":"a2","refresh_token":"r2","expires_in":3600,"user":{"id":"u1"}})"));
    service.enqueue(FakeAccountService::http(200, R"({"reply_wanted":true})"));

    auto main = std::make_shared<ManualMainQueue>();
    AccountServices services({service.baseURL(), "pk_test_key", "", ""}, main);
    const auto& model = services.model();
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

TEST(AccountServices, WithoutServiceSettingsNothingIsSent) {
    withoutSecretService();
    FakeAccountService service;
    auto main = std::make_shared<ManualMainQueue>();
    for (const account::AccountSettings& settings :
         {account::AccountSettings{service.baseURL(), "", "", ""}, account::AccountSettings{"", "pk", "", ""}}) {
        AccountServices services(settings, main);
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
