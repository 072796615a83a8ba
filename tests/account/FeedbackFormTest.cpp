/*
 * Checks the feedback form: the draft it owns, the texts and button state derived from it, and the
 * path of one send through the account model. A send marks the form as sending until the answer
 * arrives; success switches the content to thanks, while failure keeps the draft and sets an
 * error. The sending tests use the model rig, where a request is answered only when settle runs,
 * so the state in between can be checked.
 */
#include <gtest/gtest.h>

#include "AccountFakes.h"
#include "account/FeedbackForm.h"

namespace jovra::account {
namespace {

using namespace testing;
using Content = FeedbackForm::Content;

TEST(FeedbackForm, CounterAndSendButtonFollowTheTrimmedMessage) {
    struct Case {
        std::string message;
        std::string counter;
        bool over;
        bool canSend;
    };
    // Surrounding blanks do not count: 3 before and 2 after make 4005 characters typed but 4000
    // counted. An empty draft is not over the limit either, yet it cannot be sent.
    const std::string full(4000, 'a');
    const Case cases[] = {
        {"", "0 / 4000", false, false},
        {"  \n\t\n ", "0 / 4000", false, false},
        {"e\u0301 \U0001F1E9\U0001F1EA", "3 / 4000", false, true},  // accent and flag count once each
        {"  \n" + full + " \n", "4000 / 4000", false, true},
        {full + "b", "4001 / 4000", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        auto form = FeedbackForm::make();
        form->draft().message = c.message;
        EXPECT_EQ(form->counterText(), c.counter);
        EXPECT_EQ(form->counterOverLimit(), c.over);
        EXPECT_EQ(form->canSend(), c.canSend);
    }
}

TEST(FeedbackForm, TextsForTheAccountAndTheAnswer) {
    const std::optional<AccountRecord> signedIn = AccountRecord{session("u3")};
    EXPECT_EQ(FeedbackForm::replyToggleTitle(signedIn), "Reply to me at u3@example.com");
    EXPECT_EQ(FeedbackForm::replyToggleTitle(std::nullopt), "Reply to me at ");
    EXPECT_EQ(FeedbackForm::thanksDetail(true, signedIn), "We'll reply by email to u3@example.com.");
    EXPECT_EQ(FeedbackForm::thanksDetail(true, std::nullopt), "We'll reply by email to your account's address.");
    EXPECT_EQ(FeedbackForm::thanksDetail(false, signedIn),
              "You didn't ask for a reply, so we won't email you about it.");

    // The paused flag counts only while the app runs, so stopped wins over paused.
    EXPECT_EQ(FeedbackForm::trackingState(false, true), "stopped");
    EXPECT_EQ(FeedbackForm::trackingState(true, true), "paused");
    EXPECT_EQ(FeedbackForm::trackingState(true, false), "running");

    AppState app;
    app.isRunning = app.isPaused = true;
    app.link = LinkState::notResponding;
    const auto d = FeedbackForm::diagnostics(app, {"1.4.0", std::nullopt}, OsVersion{6, 1, 0});
    EXPECT_EQ(d.at("tracking_state"), "paused");
    EXPECT_EQ(d.at("xplane_link"), "notResponding");
    EXPECT_EQ(d.at("app_version"), "1.4.0");
}

TEST(FeedbackForm, ThanksWinOverSigningOutUntilSendAnother) {
    ModelRig rig(AccountRecord{session()});
    rig.transport->script("functions/v1/account", {reply(200, R"({"reply_wanted":false})")});
    auto form = FeedbackForm::make();
    int changes = 0;
    form->onChange([&] { ++changes; });
    EXPECT_EQ(form->content(true), Content::form);
    EXPECT_EQ(form->content(false), Content::signedOut);

    form->draft().kind = Feedback::Kind::question;
    form->draft().message = "Can I map Center View to a joystick button?";
    form->draft().replyWanted = true;  // the answer decides the thanks, not the toggle
    form->draft().includeDiagnostics = true;
    const Uuid firstID = form->draft().clientID;
    form->send(*rig.model, {{"tracking_state", "running"}});
    EXPECT_TRUE(form->sending());
    EXPECT_EQ(form->sendTitle(), "Sending\u2026");
    // The message itself could be sent; the running send alone blocks a second one.
    EXPECT_FALSE(form->canSend());
    rig.settle();
    EXPECT_FALSE(form->sending());
    // The value is the answer's reply_wanted, so false means sent with no reply to come, not that
    // the send failed.
    EXPECT_EQ(form->sent(), false);
    EXPECT_EQ(form->content(false), Content::thanks);
    EXPECT_EQ(bodyOf(rig.transport->requests.at(0))["diagnostics"]["tracking_state"], "running");
    // One change for the start of the send and one for its answer; the edits above write straight
    // into the draft and notify nobody.
    EXPECT_EQ(changes, 2);

    form->sendAnother();
    EXPECT_EQ(form->content(true), Content::form);
    EXPECT_EQ(form->draft().kind, Feedback::Kind::bug);
    EXPECT_EQ(form->draft().message, "");
    EXPECT_FALSE(form->draft().replyWanted);
    EXPECT_FALSE(form->draft().includeDiagnostics);
    // A new draft needs its own identifier, or it would look like the earlier one sent again.
    EXPECT_NE(form->draft().clientID, firstID);
}

TEST(FeedbackForm, AFailureKeepsTheDraftAndShowsUntilTheNextSend) {
    ModelRig rig(AccountRecord{session()});
    rig.transport->script("functions/v1/account",
                          {reply(429, R"({"code":"too_many_feedback"})"), reply(200, R"({"reply_wanted":true})")});
    auto form = FeedbackForm::make();
    form->draft().message = "The Flight Bar hides my altimeter.";
    const Feedback before = form->draft();
    form->send(*rig.model, {});
    rig.settle();
    EXPECT_EQ(form->error(), AccountError::feedbackLimit);
    EXPECT_FALSE(form->sending());
    // Here the optional is empty, which differs from holding false: no send has succeeded yet.
    EXPECT_FALSE(form->sent());
    EXPECT_EQ(form->draft(), before);
    EXPECT_EQ(form->sendTitle(), "Send");

    form->draft().message += " Also the map.";
    EXPECT_EQ(form->error(), AccountError::feedbackLimit);  // editing keeps it
    form->send(*rig.model, {});
    // Cleared as the send begins, before any answer.
    EXPECT_FALSE(form->error());
    rig.settle();
    EXPECT_EQ(form->sent(), true);
    // The same draft goes again, under the same client identifier.
    const auto sends = rig.transport->to("functions/v1/account");
    ASSERT_EQ(sends.size(), 2u);
    // Editing the text does not change the identifier, so both requests can be matched to one
    // draft.
    EXPECT_EQ(bodyOf(sends[0])["client_id"], bodyOf(sends[1])["client_id"]);
}

TEST(FeedbackForm, AnAnswerAfterTheWindowClosedIsDropped) {
    ModelRig rig(AccountRecord{session()});
    rig.transport->script("functions/v1/account", {reply(200, R"({"reply_wanted":true})")});
    auto form = FeedbackForm::make();
    form->draft().message = "Thanks for the replay view.";
    form->send(*rig.model, {});
    // Destroys the form while its request waits. The answer then arrives with no form left, so the
    // callback must not reach for it.
    form.reset();
    rig.settle();
    EXPECT_EQ(rig.transport->to("functions/v1/account").size(), 1u);  // the send itself still went
}

TEST(FeedbackForm, SignedOutSendFailsAtOnceAsSessionEnded) {
    ModelRig rig;
    auto form = FeedbackForm::make();
    form->draft().message = "Hello";
    form->send(*rig.model, {});
    // Checked without settle: the model refuses a signed-out send inside the call, so the form is
    // already idle again.
    EXPECT_FALSE(form->sending());
    EXPECT_EQ(form->error(), AccountError::sessionEnded);
    EXPECT_TRUE(rig.transport->requests.empty());
}

}  // namespace
}  // namespace jovra::account
