/*
 * Checks the sheet state, a value computed from the account model's phase, busy flag, note and
 * record plus the text typed in the two fields. The first three tests call make with chosen
 * inputs, so they need no model; the last reads a real model through of, before and after a reply
 * arrives. The phase picks the page and its words, while the busy flag and the typed text decide
 * which controls are enabled.
 */
#include <gtest/gtest.h>

#include "AccountFakes.h"
#include "account/AccountSheetState.h"

namespace jovra::account {
namespace {

using namespace testing;
using Phase = AccountModel::Phase;
using Page = AccountSheetState::Page;

TEST(AccountSheetState, MainButtonNeedsTextBesidesBlanksAndTabs) {
    struct Case {
        const char* typed;
        bool enabled;
    };
    const Case cases[] = {
        {"", false},
        {"  \t ", false},
        {"\u00A0\u2003", false},  // no-break and em spaces are blanks too
        {" pilot@example.com ", true},
        {"x", true},
        {"\n", true},  // a line break is left for the model to refuse
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The same text goes into the email field and then into the code field, since both pages
        // apply one rule to their own field.
        EXPECT_EQ(AccountSheetState::make(Phase::email(), false, {}, {}, c.typed, "").confirmEnabled, c.enabled);
        EXPECT_EQ(AccountSheetState::make(Phase::code("a@b.co"), false, {}, {}, "", c.typed).confirmEnabled, c.enabled);
    }
    // Each page looks at its own field only.
    EXPECT_FALSE(AccountSheetState::make(Phase::email(), false, {}, {}, "", "123456").confirmEnabled);
    EXPECT_FALSE(AccountSheetState::make(Phase::code("a@b.co"), false, {}, {}, "a@b.co", "").confirmEnabled);
}

TEST(AccountSheetState, PagesFollowThePhase) {
    const AccountRecord record{session("u7")};
    struct Case {
        Phase phase;
        std::optional<AccountRecord> record;
        Page page;
        std::string title;
        std::string detail;
    };
    const Case cases[] = {
        {Phase::email(),
         {},
         Page::email,
         "Sign in to JOVRA",
         "Enter your email and we'll send you a code. No password needed. New to JOVRA? This creates your account."},
        {Phase::code("pilot@example.com"),
         {},
         Page::code,
         "Check your email",
         "Enter the code we sent to pilot@example.com."},
        {Phase::signedIn(), record, Page::signedIn, "Your JOVRA account", "u7@example.com"},
        {Phase::signedIn(), {}, Page::signedIn, "Your JOVRA account", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Both fields are filled on each page, so nothing here is disabled for lack of text.
        const auto s = AccountSheetState::make(c.phase, false, {}, c.record, "typed@x.io", "123456");
        EXPECT_EQ(s.page, c.page);
        EXPECT_EQ(s.title, c.title);
        // A signed-in phase without a record gives an empty detail line instead of failing.
        EXPECT_EQ(s.detail, c.detail);
        EXPECT_TRUE(s.fieldEnabled);
        EXPECT_TRUE(s.confirmEnabled);
        EXPECT_TRUE(s.othersEnabled);
        EXPECT_FALSE(s.showsActivity);
    }
}

TEST(AccountSheetState, BusyDisablesEverythingThatStartsARequest) {
    const AccountModel::Note note{"Too many tries. Wait a minute, then try again.", true};
    for (const Phase& phase : {Phase::email(), Phase::code("a@b.co"), Phase::signedIn()}) {
        // Both fields hold usable text, so a disabled main button can only come from the busy
        // flag.
        const auto s = AccountSheetState::make(phase, true, note, AccountRecord{session()}, "a@b.co", "123456");
        EXPECT_FALSE(s.fieldEnabled);
        EXPECT_FALSE(s.othersEnabled);
        EXPECT_TRUE(s.showsActivity);
        EXPECT_EQ(s.note, note);
        // "Done" is the signed-in page's main button and always closes.
        EXPECT_EQ(s.confirmEnabled, phase.step == Page::signedIn);
    }
}

TEST(AccountSheetState, FollowsTheModelThroughASignIn) {
    ModelRig rig;
    rig.transport->script("auth/v1/otp", {reply(200)});
    rig.model->sendCode(" Pilot@Example.com ");
    // The request is still waiting: the page stays on email, and the filled field does not enable
    // the button while the model is busy.
    auto s = AccountSheetState::of(*rig.model, " Pilot@Example.com ", "");
    EXPECT_EQ(s.page, Page::email);
    EXPECT_TRUE(s.showsActivity);
    EXPECT_FALSE(s.confirmEnabled);
    rig.settle();
    s = AccountSheetState::of(*rig.model, " Pilot@Example.com ", "");
    EXPECT_EQ(s.page, Page::code);
    // The address comes from the phase, not from the field: the model has trimmed and lowercased
    // what was typed.
    EXPECT_EQ(s.detail, "Enter the code we sent to pilot@example.com.");
    ASSERT_TRUE(s.note);
    EXPECT_FALSE(s.note->isProblem);
}

}  // namespace
}  // namespace jovra::account
