/*
 * Checks how the account model keeps a session usable while feedback is sent: when it renews the
 * access token, who shares a renewal, and when a refusal ends the session. A test scripts replies
 * by path, starts calls on the model, then calls settle to let the queued requests and their
 * callbacks finish, so what stands between a call and settle happens while the request still
 * waits. Expiries are written as offsets from 1e9, which the expectations treat as the present.
 * The request log, the store and the model's note then show the result.
 */
#include <gtest/gtest.h>

#include "AccountFakes.h"

namespace jovra::account {
namespace {

using namespace testing;

Feedback feedback(std::string message = "Works well", bool includeDiagnostics = true) {
    Feedback f;
    f.message = std::move(message);
    f.includeDiagnostics = includeDiagnostics;
    return f;
}

const FeedbackDiagnostics kDiagnostics{{"tracking_state", "running"}};

struct Outcome {
    std::optional<AccountResult<bool>> result;
    // The lambda keeps a pointer to this Outcome, so the object must stay in place and alive until
    // the answer has arrived.
    auto callback() {
        return [this](AccountResult<bool> r) { result = std::move(r); };
    }
    // Reads the optional unchecked, so a result must already be in.
    AccountFailure failure() const { return result->failure(); }
};

TEST(AccountRenewal, RenewsOnlyWithinSixtySecondsOfExpiry) {
    // The limit is inclusive: 60 seconds left renews, 61 does not, and a token already 5 seconds
    // past its expiry renews as well. Naming std::pair in the first entry fixes the element type
    // for the bare braces after it.
    for (const auto& [expiresIn, renews] : {std::pair{60.0, true}, {61.0, false}, {-5.0, true}}) {
        ModelRig rig(AccountRecord{session("u1", 1e9 + expiresIn, "old")});
        rig.transport->script("auth/v1/token", {reply(200, sessionReply("new"))});
        std::string token;
        rig.model->freshSession([&](AccountResult<std::string> t) { token = t.value(); });
        rig.settle();
        EXPECT_EQ(token, renews ? "new" : "old") << expiresIn;
        EXPECT_EQ(rig.transport->to("auth/v1/token").size(), renews ? 1u : 0u);
    }
}

TEST(AccountRenewal, TwoSendsDuringOneRenewalShareOneRefresh) {
    // With 30 seconds left both sends have to wait for a renewal, and the second must join the one
    // the first began.
    ModelRig rig(AccountRecord{session("u1", 1e9 + 30, "old")});
    rig.transport->script("auth/v1/token", {reply(200, sessionReply("new"))});
    rig.transport->script("functions/v1/account", {reply(200, R"({"reply_wanted":false})")});
    Outcome first, second;
    rig.model->sendFeedback(feedback(), kDiagnostics, first.callback());
    rig.model->sendFeedback(feedback(), kDiagnostics, second.callback());
    rig.settle();

    ASSERT_TRUE(first.result && second.result);
    EXPECT_TRUE(first.result->ok());
    EXPECT_TRUE(second.result->ok());
    EXPECT_EQ(rig.transport->to("auth/v1/token").size(), 1u);
    const auto sends = rig.transport->to("functions/v1/account");
    ASSERT_EQ(sends.size(), 2u);
    for (const auto& r : sends) {
        EXPECT_EQ(header(r, "Authorization"), "Bearer new");
    }
    EXPECT_EQ(rig.store->saves, 1);
    EXPECT_EQ(rig.model->record()->session.accessToken, "new");
}

TEST(AccountRenewal, ARefreshAnsweringAfterSignOutIsNotKept) {
    ModelRig rig(AccountRecord{session("u1", 1e9, "old")});
    rig.transport->script("auth/v1/token", {reply(200, sessionReply("new"))});
    rig.transport->script("functions/v1/account", {reply(200, R"({"reply_wanted":true})")});
    Outcome sent;
    rig.model->sendFeedback(feedback(), kDiagnostics, sent.callback());
    // Signing out before settle puts it ahead of the refresh answer, which must then not write the
    // session back.
    rig.model->signOut();
    rig.settle();

    EXPECT_FALSE(rig.model->record());
    EXPECT_EQ(rig.store->saves, 0);
    EXPECT_FALSE(rig.store->stored);
    // The waiting request still goes out with the token it was renewed for.
    const auto sends = rig.transport->to("functions/v1/account");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(header(sends[0], "Authorization"), "Bearer new");
    ASSERT_TRUE(sent.result && sent.result->ok());
    EXPECT_TRUE(sent.result->value());
}

TEST(AccountRenewal, ARefusedRefreshSignsOutOnlyTheUserItWasFor) {
    // Same user: signed out with the note.
    {
        ModelRig rig(AccountRecord{session("u1", 1e9, "old")});
        // The status alone does not make a refusal: this 400 ends the session because of its body,
        // while the 400 with a plain "nope" in the next test keeps the user.
        rig.transport->script("auth/v1/token", {reply(400, R"({"error_code":"refresh_token_not_found"})")});
        std::optional<AccountResult<AuthSession>> renewed;
        rig.model->renewSession([&](AccountResult<AuthSession> r) { renewed = r; });
        rig.settle();
        EXPECT_EQ(renewed->failure(), AccountFailure(AccountError::sessionEnded));
        EXPECT_FALSE(rig.model->record());
        EXPECT_FALSE(rig.store->stored);
        EXPECT_EQ(rig.model->phase(), AccountModel::Phase::email());
        EXPECT_EQ(rig.model->note(), AccountModel::sessionEndedNote());
    }
    // Another user signed in meanwhile: they stay.
    {
        ModelRig rig(AccountRecord{session("u1", 1e9, "old")});
        rig.transport->script("auth/v1/token", {reply(400, R"({"error":"invalid_grant"})")});
        rig.transport->script("auth/v1/otp", {reply(200)});
        rig.transport->script("auth/v1/verify", {reply(200, sessionReply("other", "u2"))});
        std::optional<AccountResult<AuthSession>> renewed;
        rig.model->renewSession([&](AccountResult<AuthSession> r) { renewed = r; });
        rig.model->signOut();
        rig.model->sendCode("b@b.co");
        // Worker holds: refresh, logout, code request. The new sign-in finishes first.
        rig.worker.runJob(2);
        rig.main->runPending();
        ASSERT_EQ(rig.model->phase().step, AccountModel::Phase::Step::code);
        rig.model->verifyCode("123456");
        // The finished code request has left the queue, so index 2 is now the verification, with
        // the refresh and logout still waiting at 0 and 1.
        rig.worker.runJob(2);
        rig.main->runPending();
        ASSERT_EQ(rig.model->record()->session.userID, "u2");
        // Taken before the old refresh is answered, so that a note set by the late refusal would
        // show as a change.
        const auto note = rig.model->note();
        rig.settle();
        EXPECT_EQ(renewed->failure(), AccountFailure(AccountError::sessionEnded));
        EXPECT_EQ(rig.model->record()->session.userID, "u2");
        EXPECT_EQ(rig.model->note(), note);
    }
}

TEST(AccountRenewal, OtherRefreshFailuresKeepTheUserAndAllowANewTry) {
    // Throttling, a server error, a 400 without a known error code and a timeout do not say that
    // the refresh token is dead, so none may sign the user out.
    for (const Answer& answer : {reply(429), reply(500), reply(400, "nope"), Answer(TransportError::timedOut)}) {
        ModelRig rig(AccountRecord{session("u1", 1e9, "old")});
        rig.transport->script("auth/v1/token", {answer, reply(200, sessionReply("new"))});
        std::optional<AccountResult<AuthSession>> renewed;
        rig.model->renewSession([&](AccountResult<AuthSession> r) { renewed = r; });
        rig.settle();
        ASSERT_FALSE(renewed->ok());
        EXPECT_TRUE(rig.model->record());
        EXPECT_TRUE(rig.store->stored);
        EXPECT_FALSE(rig.model->note());

        // This must start a request of its own; a failed renewal still marked as running would
        // swallow the second try.
        rig.model->renewSession([&](AccountResult<AuthSession> r) { renewed = r; });
        rig.settle();
        EXPECT_TRUE(renewed->ok());
        EXPECT_EQ(rig.transport->to("auth/v1/token").size(), 2u);
    }
}

TEST(AccountRenewal, RefusedTwiceSignsOut) {
    // An hour remains, so the first send goes out with the old token and only its 401 starts a
    // renewal.
    ModelRig rig(AccountRecord{session("u1", 1e9 + 3600, "old")});
    rig.transport->script("auth/v1/token", {reply(200, sessionReply("new"))});
    rig.transport->script("functions/v1/account", {reply(401)});
    Outcome sent;
    rig.model->sendFeedback(feedback(), kDiagnostics, sent.callback());
    rig.settle();

    const auto sends = rig.transport->to("functions/v1/account");
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(header(sends[0], "Authorization"), "Bearer old");
    EXPECT_EQ(header(sends[1], "Authorization"), "Bearer new");
    EXPECT_EQ(rig.transport->to("auth/v1/token").size(), 1u);
    // The repeated send is refused as well, and the model gives up there instead of renewing a
    // second time.
    EXPECT_EQ(sent.failure(), AccountFailure(AccountError::sessionEnded));
    EXPECT_FALSE(rig.model->record());
    EXPECT_EQ(rig.model->note(), AccountModel::sessionEndedNote());
}

TEST(AccountRenewal, RefusedOnceThenRefreshRefusedDoesNotRepeatTheSend) {
    ModelRig rig(AccountRecord{session("u1", 1e9 + 3600, "old")});
    // A 401 with this code counts as a refusal just as the two 400 replies above do, so there is
    // no new token to repeat the send with.
    rig.transport->script("auth/v1/token", {reply(401, R"({"code":"session_expired"})")});
    rig.transport->script("functions/v1/account", {reply(401)});
    Outcome sent;
    rig.model->sendFeedback(feedback(), kDiagnostics, sent.callback());
    rig.settle();
    EXPECT_EQ(rig.transport->to("functions/v1/account").size(), 1u);
    EXPECT_EQ(sent.failure(), AccountFailure(AccountError::sessionEnded));
    EXPECT_FALSE(rig.model->record());
    EXPECT_EQ(rig.model->note(), AccountModel::sessionEndedNote());
}

TEST(AccountRenewal, OtherSendFailuresPassThroughWithoutRenewal) {
    ModelRig rig(AccountRecord{session("u1", 1e9 + 3600, "old")});
    rig.transport->script("functions/v1/account", {reply(429, R"({"error":"too_many_feedback"})")});
    Outcome sent;
    rig.model->sendFeedback(feedback(), kDiagnostics, sent.callback());
    rig.settle();
    EXPECT_EQ(sent.failure(), AccountFailure(AccountError::feedbackLimit));
    // Counts requests to every path, so it rules out both a refresh and a second send.
    EXPECT_EQ(rig.transport->requests.size(), 1u);
    EXPECT_TRUE(rig.model->record());
}

TEST(AccountRenewal, FeedbackRefusedBeforeAnyRequest) {
    ModelRig signedOut;
    Outcome a;
    signedOut.model->sendFeedback(feedback(), kDiagnostics, a.callback());
    // Read without settling first: the refusal reaches the callback before sendFeedback returns.
    EXPECT_EQ(a.failure(), AccountFailure(AccountError::sessionEnded));

    // The token is due for renewal, yet the blank message is refused first, so no refresh is spent
    // on a draft that cannot be sent.
    ModelRig expiring(AccountRecord{session("u1", 1e9, "old")});
    Outcome b;
    expiring.model->sendFeedback(feedback(" \n "), kDiagnostics, b.callback());
    EXPECT_EQ(b.failure(), AccountFailure(AccountError::feedbackInvalid));

    signedOut.settle();
    expiring.settle();
    EXPECT_TRUE(signedOut.transport->requests.empty());
    EXPECT_TRUE(expiring.transport->requests.empty());
}

TEST(AccountRenewal, DiagnosticsStayHomeUnlessTheDraftAllowsThem) {
    for (const bool include : {true, false}) {
        ModelRig rig(AccountRecord{session("u1", 1e9 + 3600, "old")});
        rig.transport->script("functions/v1/account", {reply(200, R"({"reply_wanted":false})")});
        Outcome sent;
        rig.model->sendFeedback(feedback("hi", include), kDiagnostics, sent.callback());
        rig.settle();
        // The diagnostics are handed over in both rounds, so leaving them out is up to the model,
        // and the key must be absent altogether.
        EXPECT_EQ(bodyOf(rig.transport->requests.at(0)).contains("diagnostics"), include);
    }
}

}  // namespace
}  // namespace jovra::account
