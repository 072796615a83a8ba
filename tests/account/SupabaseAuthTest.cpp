#include <gtest/gtest.h>

#include "AccountFakes.h"
#include "account/SupabaseAuth.h"

namespace jovra::account {
namespace {

using namespace testing;

struct AuthRig {
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    double clock = 1000;
    SupabaseAuth auth{AccountEndpoint(transport, kBase, kKey), [this] { return clock; }};
};

TEST(SupabaseAuth, RequestsHaveTheServiceWireForm) {
    AuthRig rig;
    rig.transport->script("auth/v1/otp", {reply(200)});
    rig.transport->script("auth/v1/verify", {reply(200, sessionReply("at-2"))});
    rig.transport->script("auth/v1/token", {reply(200, sessionReply("at-3"))});
    rig.transport->script("auth/v1/logout", {reply(204, "")});

    const auto old = session();
    ASSERT_TRUE(rig.auth.sendCode("pilot@example.com"));
    ASSERT_TRUE(rig.auth.verify("pilot@example.com", "123456"));
    ASSERT_TRUE(rig.auth.refresh(old));
    rig.auth.logout(old);

    struct Expected {
        const char* url;
        nlohmann::json body;
        const char* authorization;
    };
    const Expected expected[] = {
        {"https://svc.example.test/auth/v1/otp", {{"email", "pilot@example.com"}, {"create_user", true}}, ""},
        {"https://svc.example.test/auth/v1/verify",
         {{"type", "email"}, {"email", "pilot@example.com"}, {"token", "123456"}},
         ""},
        {"https://svc.example.test/auth/v1/token?grant_type=refresh_token", {{"refresh_token", "rt-at-1"}}, ""},
        {"https://svc.example.test/auth/v1/logout?scope=local", nlohmann::json::object(), "Bearer at-1"},
    };
    ASSERT_EQ(rig.transport->requests.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& r = rig.transport->requests[i];
        SCOPED_TRACE(r.url);
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.url, expected[i].url);
        EXPECT_EQ(r.timeoutSec, 20);
        EXPECT_EQ(bodyOf(r), expected[i].body);
        EXPECT_EQ(header(r, "Content-Type"), "application/json");
        EXPECT_EQ(header(r, "apikey"), kKey);
        EXPECT_EQ(header(r, "Authorization"), expected[i].authorization);
    }
    EXPECT_EQ(rig.transport->requests[3].body, "{}");
}

TEST(SupabaseAuth, RefusedCallsMapToTheirErrors) {
    const AccountFailure server = AccountError::server;
    struct Case {
        const char* call;
        Answer answer;
        AccountFailure expected;
    };
    const Case cases[] = {
        {"otp", reply(429, ""), AccountError::tooManyRequests},
        {"otp", reply(400, R"({"error_code":"over_email_send_rate_limit"})"), AccountError::tooManyRequests},
        {"otp", reply(400, R"({"code":400})"), AccountError::invalidEmail},
        {"otp", reply(422, R"({"error_code":"validation_failed"})"), AccountError::invalidEmail},
        {"otp", reply(503, ""), server},
        {"otp", reply(500, R"({"error":"rate_limit"})"), AccountError::tooManyRequests},
        {"otp", TransportError::timedOut, TransportError::timedOut},
        {"verify", reply(403, R"({"error_code":"otp_expired"})"), AccountError::wrongOrExpiredCode},
        {"verify", reply(429, R"({"error_code":"otp_expired"})"), AccountError::tooManyRequests},
        {"verify", reply(400, R"({"msg":"Rate_Limit"})"), AccountError::wrongOrExpiredCode},
        {"verify", reply(502, "<html>"), server},
        {"verify", reply(200, "{not json"), server},
        {"verify", TransportError::badServerResponse, TransportError::badServerResponse},
        {"token", reply(400, R"({"error":"invalid_grant"})"), AccountError::sessionEnded},
        {"token", reply(401, R"({"code":"refresh_token_not_found"})"), AccountError::sessionEnded},
        {"token", reply(400, "not json"), server},
        {"token", reply(403, R"({"code":403})"), server},
        {"token", reply(429, R"({"error":"x"})"), AccountError::tooManyRequests},
        {"token", reply(500, R"({"error":"x"})"), server},
        {"token", reply(302, ""), server},
        {"token", TransportError::connectionLost, TransportError::connectionLost},
    };
    for (const auto& c : cases) {
        AuthRig rig;
        const std::string path = std::string(c.call) == "token" ? "auth/v1/token" : std::string("auth/v1/") + c.call;
        rig.transport->script(path, {c.answer});
        AccountFailure got = CodingError{};
        if (path == "auth/v1/otp") {
            got = rig.auth.sendCode("a@b.c").failure();
        } else if (path == "auth/v1/verify") {
            got = rig.auth.verify("a@b.c", "123456").failure();
        } else {
            got = rig.auth.refresh(session()).failure();
        }
        EXPECT_EQ(got, c.expected) << c.call << " answer #" << (&c - cases);
    }
}

TEST(SupabaseAuth, SessionRepliesDecodeWithTheirDefaults) {
    struct Case {
        const char* body;
        std::optional<AuthSession> expected;  // none: fails with server
    };
    const Case cases[] = {
        {R"({"access_token":"a","refresh_token":"r","expires_in":600,"expires_at":5000,"user":{"id":"u","email":"x@y.z"}})",
         AuthSession{"a", "r", 5000, "u", "x@y.z"}},
        {R"({"access_token":"a","refresh_token":"r","expires_in":600,"user":{"id":"u"}})",
         AuthSession{"a", "r", 1600, "u", "typed@example.com"}},
        {R"({"access_token":"a","refresh_token":"r","expires_in":null,"expires_at":null,"user":{"id":"u","email":null}})",
         AuthSession{"a", "r", 4600, "u", "typed@example.com"}},
        {R"({"access_token":"a","refresh_token":"r","user":{"id":"u","email":""},"extra":[1]})",
         AuthSession{"a", "r", 4600, "u", ""}},
        {R"({"access_token":"","refresh_token":"r","user":{"id":"u"}})", std::nullopt},
        {R"({"access_token":"a","refresh_token":"","user":{"id":"u"}})", std::nullopt},
        {R"({"access_token":"a","refresh_token":"r"})", std::nullopt},
        {R"({"access_token":"a","refresh_token":"r","user":{"email":"x@y.z"}})", std::nullopt},
        {R"({"access_token":"a","refresh_token":"r","user":{"id":7}})", std::nullopt},
        {R"({"access_token":"a","refresh_token":"r","expires_in":"600","user":{"id":"u"}})", std::nullopt},
        {R"({"access_token":null,"refresh_token":"r","user":{"id":"u"}})", std::nullopt},
        {R"([])", std::nullopt},
        {"", std::nullopt},
    };
    AuthRig rig;
    for (const auto& c : cases) {
        const auto got = rig.auth.session(c.body, "typed@example.com");
        if (c.expected) {
            ASSERT_TRUE(got) << c.body;
            EXPECT_EQ(got.value(), *c.expected) << c.body;
        } else {
            ASSERT_FALSE(got) << c.body;
            EXPECT_EQ(got.failure(), AccountFailure(AccountError::server)) << c.body;
        }
    }
}

// What could not be stored and read back is no answer: an address longer than a real
// one, or tokens that make the record too long to keep.
TEST(SupabaseAuth, ASessionTooLongToKeepIsABadAnswer) {
    const auto body = [](std::size_t emailBytes, std::size_t tokenBytes) {
        return nlohmann::json{{"access_token", std::string(tokenBytes, 'a')},
                              {"refresh_token", "r"},
                              {"user", {{"id", "u"}, {"email", std::string(emailBytes - 6, 'p') + "@y.org"}}}}
            .dump();
    };
    AuthRig rig;
    EXPECT_TRUE(rig.auth.session(body(254, 2000), "typed@example.com"));
    for (const auto& tooLong : {body(255, 2000), body(1'000'000, 2000), body(254, AccountRecord::maxTextBytes)}) {
        const auto got = rig.auth.session(tooLong, "typed@example.com");
        ASSERT_FALSE(got) << tooLong.size();
        EXPECT_EQ(got.failure(), AccountFailure(AccountError::server));
    }
}

TEST(SupabaseAuth, RefreshKeepsTheOldAddressWhenTheReplyHasNone) {
    AuthRig rig;
    rig.transport->script("auth/v1/token",
                          {reply(200, R"({"access_token":"n","refresh_token":"m","user":{"id":"u1"}})")});
    const auto renewed = rig.auth.refresh(session());
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed.value().email, "u1@example.com");
    EXPECT_EQ(renewed.value().expiresAt, 4600);
}

TEST(SupabaseAuth, LogoutIgnoresEveryOutcome) {
    for (const Answer& answer : {reply(500, ""), Answer(TransportError::cannotConnect)}) {
        AuthRig rig;
        rig.transport->script("auth/v1/logout", {answer});
        rig.auth.logout(session());
        EXPECT_EQ(rig.transport->requests.size(), 1u);
    }
}

TEST(SupabaseAuth, AnUnconfiguredServiceFailsWithoutSending) {
    auto transport = std::make_shared<FakeTransport>();
    for (const auto& [base, key] : std::initializer_list<std::pair<const char*, const char*>>{
             {"", kKey}, {kBase, ""}, {"http://svc.example.test", kKey}, {"https://svc.example.test?x=1", kKey}}) {
        SupabaseAuth auth(AccountEndpoint(transport, base, key), [] { return 0.0; });
        EXPECT_EQ(auth.sendCode("a@b.c").failure(), AccountFailure(AccountError::notConfigured));
        EXPECT_EQ(auth.refresh(session()).failure(), AccountFailure(AccountError::notConfigured));
        auth.logout(session());
    }
    EXPECT_TRUE(transport->requests.empty());
}

TEST(AccountEndpoint, ErrorCodeIsTheFirstStringUnderTheKnownKeys) {
    struct Case {
        const char* body;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {R"({"error_code":"a","code":"b","error":"c"})", "a"},
        {R"({"code":400,"error":"c"})", "c"},
        {R"({"code":"b","error":"c"})", "b"},
        {R"({"error_code":null,"code":"b"})", "b"},
        {R"({"code":400})", std::nullopt},
        {R"({"msg":"x"})", std::nullopt},
        {R"(["error"])", std::nullopt},
        {R"("error")", std::nullopt},
        {"<html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorCode(c.body), c.expected) << c.body;
    }
}

}  // namespace
}  // namespace jovra::account
