#include <gtest/gtest.h>

#include "AccountFakes.h"
#include "account/AccountAPI.h"
#include "account/Feedback.h"

namespace jovra::account {
namespace {

using namespace testing;

std::string repeat(const std::string& unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += unit;
    }
    return out;
}

Feedback draft(std::string message, bool includeDiagnostics = false) {
    Feedback f;
    f.kind = Feedback::Kind::suggestion;
    f.message = std::move(message);
    f.includeDiagnostics = includeDiagnostics;
    f.clientID.bytes = {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x46, 0x78, 0x89, 0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0x56};
    return f;
}

TEST(Feedback, MessageMustHoldOneToFourThousandCharactersAfterTrimming) {
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // one grapheme
    struct Case {
        std::string message;
        bool valid;
    };
    const Case cases[] = {
        {"", false},
        {" \n\t\r\n ", false},
        {"\xE2\x80\xA8\xC2\xA0\xE3\x80\x80", false},  // line separator, no-break space, ideographic space
        {"x", true},
        {repeat("a", 4000), true},
        {repeat("a", 4001), false},
        {"  \n" + repeat("a", 4000) + "\n\t ", true},
        {repeat(family, 4000), true},
        {repeat(family, 4001), false},
        {repeat("e\xCC\x81", 4000), true},  // e + combining acute: one character each
    };
    for (const auto& c : cases) {
        EXPECT_EQ(draft(c.message).isValid(), c.valid)
            << c.message.substr(0, 20) << " (" << c.message.size() << " bytes)";
    }
}

TEST(Feedback, KindsHaveRawValuesAndTitles) {
    EXPECT_EQ(Feedback::kindFromRawValue("suggestion"), Feedback::Kind::suggestion);
    EXPECT_FALSE(Feedback::kindFromRawValue("Bug"));
    EXPECT_FALSE(Feedback::kindFromRawValue(""));
    EXPECT_EQ(Feedback::title(Feedback::Kind::question), "General Question");
    for (const auto kind : Feedback::allKinds) {
        EXPECT_EQ(Feedback::kindFromRawValue(Feedback::rawValue(kind)), kind);
    }
}

TEST(Feedback, BodyCarriesTheTrimmedMessageAndLowerCaseClientID) {
    auto f = draft("  Line one\n\nline two \n", true);
    f.replyWanted = true;
    const FeedbackDiagnostics diagnostics{{"app_version", "1.0"}};
    const auto body = AccountAPI::feedbackBody(f, &diagnostics);
    EXPECT_EQ(body, (nlohmann::json{{"action", "feedback"},
                                    {"kind", "suggestion"},
                                    {"message", "Line one\n\nline two"},
                                    {"reply_wanted", true},
                                    {"client_id", "abcdef01-2345-4678-899a-bcdef0123456"},
                                    {"diagnostics", {{"app_version", "1.0"}}}}));
}

TEST(Feedback, DiagnosticsGoOnlyWhenWantedGivenAndNotEmpty) {
    const FeedbackDiagnostics some{{"k", "v"}};
    const FeedbackDiagnostics none;
    struct Case {
        bool include;
        const FeedbackDiagnostics* diagnostics;
        bool present;
    };
    for (const auto& c :
         {Case{true, &some, true}, Case{false, &some, false}, Case{true, &none, false}, Case{true, nullptr, false}}) {
        EXPECT_EQ(AccountAPI::feedbackBody(draft("hi", c.include), c.diagnostics).contains("diagnostics"), c.present);
    }
}

TEST(Feedback, DiagnosticsHaveSixEntriesWithPlaceholders) {
    const auto d =
        feedbackDiagnostics("paused", "notResponding", {"1.2.0", std::nullopt}, OsVersion::parse("6.1.0-18-amd64"));
    EXPECT_EQ(d, (FeedbackDiagnostics{{"app_version", "1.2.0"},
                                      {"app_build", "?"},
                                      {"macos_version", "6.1.0"},
                                      {"architecture", "x86_64"},
                                      {"tracking_state", "paused"},
                                      {"xplane_link", "notResponding"}}));
    EXPECT_EQ(feedbackDiagnostics("stopped", "idle", {}, {}).at("app_version"), "?");

    for (const auto& [release, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"6.12", "6.12.0"}, {"5.10.0", "5.10.0"}, {"4.19.3-rt", "4.19.3"}, {"weird", "0.0.0"}}) {
        EXPECT_EQ(feedbackDiagnostics("", "", {}, OsVersion::parse(release)).at("macos_version"), text) << release;
    }
}

TEST(AccountAPI, FeedbackRequestHasTheFunctionWireForm) {
    auto transport = std::make_shared<FakeTransport>();
    transport->script("functions/v1/account", {reply(200, R"({"reply_wanted":true,"id":3})")});
    AccountAPI api(AccountEndpoint(transport, kBase, kKey));
    const auto wanted = api.sendFeedback(draft("hello"), nullptr, "tok-9");
    ASSERT_TRUE(wanted);
    EXPECT_TRUE(wanted.value());
    ASSERT_EQ(transport->requests.size(), 1u);
    const auto& r = transport->requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, "https://svc.example.test/functions/v1/account");
    EXPECT_EQ(header(r, "Authorization"), "Bearer tok-9");
    EXPECT_EQ(header(r, "apikey"), kKey);
    EXPECT_EQ(header(r, "Content-Type"), "application/json");
    EXPECT_EQ(bodyOf(r)["action"], "feedback");
}

TEST(AccountAPI, AnswersMapToTheirErrors) {
    struct Case {
        Answer answer;
        AccountFailure expected;
    };
    const AccountFailure server = AccountError::server;
    const Case cases[] = {
        {reply(400, R"({"error":"invalid_feedback"})"), AccountError::feedbackInvalid},
        {reply(400, R"({"error":"invalid_feedback_x"})"), server},
        {reply(400, "bad request"), server},
        {reply(401, ""), AccountError::sessionEnded},
        {reply(429, R"({"code":"too_many_feedback"})"), AccountError::feedbackLimit},
        {reply(429, R"({"code":"rate_limit"})"), server},
        {reply(503, ""), server},
        {reply(200, R"({"ok":true})"), CodingError{}},
        {reply(200, R"({"reply_wanted":"yes"})"), CodingError{}},
        {reply(201, "not json"), CodingError{}},
        {TransportError::timedOut, TransportError::timedOut},
    };
    for (const auto& c : cases) {
        auto transport = std::make_shared<FakeTransport>();
        transport->script("functions/v1/account", {c.answer});
        AccountAPI api(AccountEndpoint(transport, kBase, kKey));
        const auto got = api.sendFeedback(draft("hello"), nullptr, "t");
        ASSERT_FALSE(got) << (&c - cases);
        EXPECT_EQ(got.failure(), c.expected) << (&c - cases);
    }
}

}  // namespace
}  // namespace jovra::account
