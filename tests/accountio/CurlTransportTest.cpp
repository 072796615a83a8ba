#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FakeAccountService.h"
#include "account/AccountAPI.h"
#include "account/SupabaseAuth.h"
#include "platform/http/CurlTransport.h"

namespace jovra::account {
namespace {

using jovra::testing::FakeAccountService;

constexpr const char* kKey = "pk_test_key_123";

struct ServiceRig {
    FakeAccountService service;
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>();
    AccountEndpoint endpoint{transport, service.baseURL(), kKey};
    SupabaseAuth auth{endpoint, [] { return 1000.0; }};
    AccountAPI api{endpoint};
};

const AuthSession kSession{"access-1", "refresh-1", 5000, "user-1", "pilot@example.com"};

TEST(CurlTransport, SendsTheServiceWireFormOverHttp) {
    ServiceRig rig;
    rig.service.enqueue(FakeAccountService::http(
        200, R"({"access_token":"a2","refresh_token":"r2","expires_in":600,"user":{"id":"user-1"}})"));
    rig.service.enqueue(FakeAccountService::http(200, R"({"reply_wanted":true})"));
    const auto renewed = rig.auth.refresh(kSession);
    ASSERT_TRUE(renewed) << renewed.failure().index();
    EXPECT_EQ(renewed.value(), (AuthSession{"a2", "r2", 1600, "user-1", "pilot@example.com"}));

    Feedback feedback;
    feedback.message = std::string(3000, 'x');  // big enough for curl to think of 100-continue
    const auto wanted = rig.api.sendFeedback(feedback, nullptr, "a2");
    ASSERT_TRUE(wanted);
    EXPECT_TRUE(wanted.value());

    const auto received = rig.service.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/auth/v1/token?grant_type=refresh_token");
    EXPECT_EQ(received[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(received[0].headers.at("apikey"), kKey);
    EXPECT_EQ(received[0].headers.count("authorization"), 0u);
    EXPECT_EQ(received[0].headers.count("cookie"), 0u);
    EXPECT_EQ(received[0].headers.count("expect"), 0u);
    EXPECT_EQ(nlohmann::json::parse(received[0].body), (nlohmann::json{{"refresh_token", "refresh-1"}}));
    EXPECT_EQ(received[1].target, "/functions/v1/account");
    EXPECT_EQ(received[1].headers.at("authorization"), "Bearer a2");
    EXPECT_EQ(nlohmann::json::parse(received[1].body)["message"].get<std::string>().size(), 3000u);
}

TEST(CurlTransport, ScriptedAnswersReachTheCallersAsTheirErrors) {
    const std::string big(CurlTransport::defaultMaxReplyBytes + 1, ' ');
    struct Case {
        const char* name;
        FakeAccountService::Answer answer;
        AccountFailure refresh;  // what a refresh makes of it
        AccountError shown;      // what the user would see
    };
    const Case cases[] = {
        {"refused with a code", FakeAccountService::http(400, R"({"error_code":"refresh_token_not_found"})"),
         AccountError::sessionEnded, AccountError::sessionEnded},
        {"refused without a code", FakeAccountService::http(400, R"({"message":"no"})"), AccountError::server,
         AccountError::server},
        {"401 with a code", FakeAccountService::http(401, R"({"code":"bad_jwt"})"), AccountError::sessionEnded,
         AccountError::sessionEnded},
        {"rate limited", FakeAccountService::http(429, ""), AccountError::tooManyRequests,
         AccountError::tooManyRequests},
        {"server error", FakeAccountService::http(503, "<html>down</html>"), AccountError::server,
         AccountError::server},
        {"malformed JSON", FakeAccountService::http(200, R"({"access_token": "a",)"), AccountError::server,
         AccountError::server},
        {"redirect not followed", FakeAccountService::http(302, "", "Location: http://127.0.0.1:9/steal\r\n"),
         AccountError::server, AccountError::server},
        {"not HTTP",
         {"SSH-2.0-OpenSSH_9.2\r\nnothing here for you\r\n"},
         TransportError::badServerResponse,
         AccountError::offline},
        {"closed connection", {""}, TransportError::connectionLost, AccountError::offline},
        {"too large", FakeAccountService::http(200, big), TransportError::replyTooLarge, AccountError::server},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceRig rig;
        rig.service.enqueue(c.answer);
        const auto result = rig.auth.refresh(kSession);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.failure(), c.refresh);
        EXPECT_EQ(result.error(), c.shown);
        EXPECT_EQ(rig.service.received().size(), 1u);
    }
}

TEST(CurlTransport, DelayedRepliesArriveOrTimeOut) {
    FakeAccountService service;
    CurlTransport transport;
    // A limit only a failure reaches: a loaded machine may take long to answer.
    HttpRequest request{"POST", service.baseURL() + "/auth/v1/otp", {{"Content-Type", "application/json"}}, "{}", 60};
    service.enqueue({FakeAccountService::http(204, "").raw, 0.2});
    const auto late = transport.perform(request);
    ASSERT_TRUE(std::holds_alternative<HttpReply>(late));
    EXPECT_EQ(std::get<HttpReply>(late).status, 204);

    service.enqueue({FakeAccountService::http(200, "{}").raw, 30});
    request.timeoutSec = 0.3;
    const auto tooLate = transport.perform(request);
    ASSERT_TRUE(std::holds_alternative<TransportError>(tooLate));
    EXPECT_EQ(std::get<TransportError>(tooLate), TransportError::timedOut);
}

TEST(CurlTransport, RefusesWhatMustNotLeaveTheMachine) {
    CurlTransport transport;
    struct Case {
        const char* url;
        std::pair<std::string, std::string> header;
    };
    const Case cases[] = {
        {"http://example.com/auth/v1/otp", {"apikey", "k"}},
        {"ftp://127.0.0.1/x", {"apikey", "k"}},
        {"file:///etc/passwd", {"apikey", "k"}},
        {"http://127.0.0.1:9/x", {"Authorization", "Bearer a\r\nX-Injected: 1"}},
    };
    for (const auto& c : cases) {
        const auto result = transport.perform({"POST", c.url, {c.header}, "{}", 1});
        ASSERT_TRUE(std::holds_alternative<TransportError>(result)) << c.url;
    }
    EXPECT_EQ(std::get<TransportError>(transport.perform({"POST", cases[0].url, {}, "{}", 1})),
              TransportError::insecureURL);
}

TEST(CurlTransport, ShutdownAbortsARequestInFlight) {
    FakeAccountService service;
    auto transport = std::make_shared<CurlTransport>();
    service.enqueue({FakeAccountService::http(200, "{}").raw, 60});
    std::thread stopper([&] {
        while (service.received().empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        transport->shutdown();
    });
    const auto result = transport->perform({"POST", service.baseURL() + "/x", {}, "{}", 60});
    stopper.join();
    ASSERT_TRUE(std::holds_alternative<TransportError>(result));
    EXPECT_TRUE(
        std::holds_alternative<TransportError>(transport->perform({"POST", service.baseURL() + "/x", {}, "{}", 1})));
    EXPECT_EQ(service.received().size(), 1u);
}

}  // namespace
}  // namespace jovra::account
