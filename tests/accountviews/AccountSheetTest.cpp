#include "account/views/AccountSheet.h"

#include "account/AccountFakes.h"
#include "account/views/AccountLook.h"
#include "account/views/ActivityIndicator.h"
#include "platform/qt/QtStyle.h"
#include "views/QtTestApp.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace jovra {
namespace {

using namespace account::testing;
using Page = AccountSheet::Page;

std::string text(const QLabel* l) { return l->text().toStdString(); }

class AccountSheetTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }

    // A shown sheet, so key presses reach it as they would on screen.
    std::unique_ptr<AccountSheet> open(ModelRig& rig) {
        rig.model->setShowSheet(true);
        auto sheet = std::make_unique<AccountSheet>(rig.model);
        sheet->show();
        return sheet;
    }
};

TEST_F(AccountSheetTest, SignsInWithACodeAndOut) {
    ModelRig rig;
    rig.transport->script("auth/v1/otp", {reply(200)});
    rig.transport->script("auth/v1/verify", {reply(200, sessionReply("at-2", "u2"))});
    auto sheet = open(rig);
    EXPECT_EQ(sheet->page(), Page::email);
    EXPECT_FALSE(sheet->pageWidget(Page::email)->isHidden());
    EXPECT_TRUE(sheet->pageWidget(Page::code)->isHidden());
    EXPECT_EQ(sheet->width(), 360);

    // Blanks only: the button stays off and Return does nothing.
    QTest::keyClicks(sheet->emailField(), "  \t");
    EXPECT_FALSE(sheet->sendCodeButton()->isEnabled());
    QTest::keyClick(sheet->emailField(), Qt::Key_Return);
    EXPECT_TRUE(rig.worker.jobs.empty());

    sheet->emailField()->setText(" Pilot@Example.com ");
    ASSERT_TRUE(sheet->sendCodeButton()->isEnabled());
    QTest::keyClick(sheet->emailField(), Qt::Key_Return);
    // While the request runs nothing can start another; Cancel still works.
    EXPECT_FALSE(sheet->emailField()->isEnabled());
    EXPECT_FALSE(sheet->sendCodeButton()->isEnabled());
    EXPECT_TRUE(sheet->cancelButton(Page::email)->isEnabled());
    EXPECT_FALSE(sheet->activity()->isHidden());
    rig.settle();
    EXPECT_EQ(bodyOf(rig.transport->requests.at(0))["email"], "pilot@example.com");

    EXPECT_EQ(sheet->page(), Page::code);
    EXPECT_TRUE(sheet->activity()->isHidden());
    EXPECT_EQ(text(sheet->codeDetailLabel()), "Enter the code we sent to pilot@example.com.");
    EXPECT_EQ(text(sheet->noteLabel()),
              "We've emailed a sign-in code to pilot@example.com. It can take a minute to arrive.");
    EXPECT_EQ(sheet->noteLabel()->palette().color(QPalette::WindowText), QtStyle::color(Palette::dim));
    EXPECT_FALSE(sheet->signInButton()->isEnabled());

    QTest::keyClicks(sheet->codeField(), "123 456");
    ASSERT_TRUE(sheet->signInButton()->isEnabled());
    sheet->signInButton()->click();
    rig.settle();
    EXPECT_EQ(bodyOf(rig.transport->to("auth/v1/verify").at(0))["token"], "123456");
    EXPECT_EQ(sheet->page(), Page::signedIn);
    EXPECT_EQ(text(sheet->addressLabel()), "u2@example.com");
    EXPECT_EQ(text(sheet->noteLabel()), "You're signed in.");
    EXPECT_TRUE(rig.model->showSheet());  // only Cancel and Done close it

    rig.transport->script("auth/v1/logout", {reply(204)});
    sheet->signOutButton()->click();
    EXPECT_EQ(sheet->page(), Page::email);
    EXPECT_TRUE(sheet->noteLabel()->isHidden());
    EXPECT_FALSE(rig.model->record());
}

// The code arrives while the request still holds the field; typing must go
// into it once it is enabled again.
TEST_F(AccountSheetTest, TheCodeFieldTakesTheKeyboardOnceItCanBeTypedIn) {
    ModelRig rig;
    rig.transport->script("auth/v1/otp", {reply(200)});
    auto sheet = open(rig);
    EXPECT_EQ(sheet->focusWidget(), sheet->emailField());
    QTest::keyClicks(sheet->emailField(), "pilot@example.com");
    QTest::keyClick(sheet->emailField(), Qt::Key_Return);
    rig.settle();
    ASSERT_EQ(sheet->page(), Page::code);
    ASSERT_TRUE(sheet->codeField()->isEnabled());
    EXPECT_EQ(sheet->focusWidget(), sheet->codeField());
    QTest::keyClicks(sheet->focusWidget(), "123456");
    EXPECT_EQ(sheet->codeField()->text(), "123456");
}

// After a problem the field to correct holds the keyboard with its text selected:
// what is typed next replaces it, and Return sends the new text, once. A screen reader
// reads the problem with the field: it is the field's description while it shows.
TEST_F(AccountSheetTest, AfterAProblemTheFieldToCorrectTakesTheKeyboard) {
    struct Case {
        Page page;
        const char* path;  // the request that fails
        const char* typed;
        const char* retyped;
        const char* sent;  // the body field that carries what was typed
    } cases[] = {
        {Page::email, "auth/v1/otp", "pilot@example.com", "other@example.com", "email"},
        {Page::code, "auth/v1/verify", "000000", "123456", "token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ModelRig rig;
        if (c.page == Page::code) rig.transport->script("auth/v1/otp", {reply(200)});
        rig.transport->script(c.path, {reply(403, R"({"error_code":"otp_expired"})"), reply(429)});
        auto sheet = open(rig);
        if (c.page == Page::code) {
            QTest::keyClicks(sheet->emailField(), "pilot@example.com");
            QTest::keyClick(sheet->emailField(), Qt::Key_Return);
            rig.settle();
        }
        ASSERT_EQ(sheet->page(), c.page);
        QLineEdit* field = c.page == Page::email ? sheet->emailField() : sheet->codeField();
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        rig.settle();
        ASSERT_TRUE(sheet->noteLabel()->isVisible());
        ASSERT_EQ(sheet->noteLabel()->palette().color(QPalette::WindowText), QtStyle::color(Palette::warn));
        ASSERT_EQ(sheet->focusWidget(), field);
        EXPECT_EQ(field->selectedText(), c.typed);
        const auto described = [&] {
            return QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description).toStdString();
        };
        EXPECT_EQ(described(), text(sheet->noteLabel()));
        const std::string first = described();

        QTest::keyClicks(sheet->focusWidget(), c.retyped);
        QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);
        rig.settle();
        const auto sent = rig.transport->to(c.path);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(bodyOf(sent[0])[c.sent], c.typed);
        EXPECT_EQ(bodyOf(sent[1])[c.sent], c.retyped);
        // The next problem replaces the first.
        EXPECT_EQ(described(), text(sheet->noteLabel()));
        EXPECT_NE(described(), first);
    }
}

// Signed in, the keyboard is on Done, never on the code page's hidden Cancel.
TEST_F(AccountSheetTest, AfterASignInTheKeyboardIsOnAVisibleControl) {
    ModelRig rig;
    rig.transport->script("auth/v1/otp", {reply(200)});
    rig.transport->script("auth/v1/verify", {reply(200, sessionReply("at-2", "u2"))});
    auto sheet = open(rig);
    QTest::keyClicks(sheet->emailField(), "pilot@example.com");
    QTest::keyClick(sheet->emailField(), Qt::Key_Return);
    rig.settle();
    QTest::keyClicks(sheet->codeField(), "123456");
    QTest::keyClick(sheet->codeField(), Qt::Key_Return);
    rig.settle();
    ASSERT_EQ(sheet->page(), Page::signedIn);
    ASSERT_NE(sheet->focusWidget(), nullptr);
    EXPECT_TRUE(sheet->focusWidget()->isVisible());
    EXPECT_EQ(sheet->focusWidget(), sheet->doneButton());
}

// A screen reader names each field by the word the eye reads in it, typed into or not.
TEST_F(AccountSheetTest, TheFieldsAreNamedByTheirPlaceholders) {
    ModelRig rig;
    auto sheet = open(rig);
    for (QLineEdit* field : {sheet->emailField(), sheet->codeField()}) {
        field->setText("123");
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field);
        EXPECT_EQ(a->text(QAccessible::Name), field->placeholderText());
        EXPECT_EQ(a->role(), QAccessible::EditableText);
    }
    EXPECT_EQ(sheet->emailField()->placeholderText(), "Email address");
    EXPECT_EQ(sheet->codeField()->placeholderText(), "Code");
}

// Until the keyring has answered the sheet says it is reading, never "signed
// out"; where no keyring answers, a line says the sign-in lasts for this run.
TEST_F(AccountSheetTest, SaysWhileTheKeyringIsReadAndWhenThereIsNone) {
    ModelRig rig(account::AccountRecord{session("u3")}, ModelRig::Read::later);
    rig.store->memoryOnly = true;
    auto sheet = open(rig);
    EXPECT_EQ(sheet->page(), Page::reading);
    EXPECT_FALSE(sheet->pageWidget(Page::reading)->isHidden());
    EXPECT_TRUE(sheet->pageWidget(Page::email)->isHidden());
    EXPECT_EQ(text(sheet->addressLabel()), "Reading your account from the keyring\u2026");
    EXPECT_FALSE(sheet->activity()->isHidden());
    EXPECT_FALSE(sheet->signOutButton()->isEnabled());
    EXPECT_TRUE(sheet->doneButton()->isEnabled());
    EXPECT_TRUE(sheet->memoryOnlyLabel()->isHidden());
    const int height = sheet->height();

    rig.settle();
    EXPECT_EQ(sheet->page(), Page::signedIn);
    EXPECT_EQ(text(sheet->addressLabel()), "u3@example.com");
    EXPECT_TRUE(sheet->activity()->isHidden());
    EXPECT_FALSE(sheet->memoryOnlyLabel()->isHidden());
    EXPECT_EQ(text(sheet->memoryOnlyLabel()), account::AccountSheetText::memoryOnly);
    EXPECT_EQ(sheet->memoryOnlyLabel()->textFormat(), Qt::PlainText);
    EXPECT_GT(sheet->height(), height);  // the line fits, cut off nowhere
    EXPECT_GE(sheet->memoryOnlyLabel()->height(),
              sheet->memoryOnlyLabel()->heightForWidth(sheet->memoryOnlyLabel()->width()));
}

TEST_F(AccountSheetTest, CodePageLinksUseThePendingAddress) {
    ModelRig rig;
    rig.transport->script("auth/v1/otp", {reply(200)});
    auto sheet = open(rig);
    sheet->emailField()->setText("Pilot@Example.com");
    sheet->sendCodeButton()->click();
    rig.settle();
    ASSERT_EQ(sheet->page(), Page::code);

    sheet->emailField()->setText("someone-else@example.com");  // hidden field, changed meanwhile
    sheet->newCodeButton()->click();
    EXPECT_FALSE(sheet->newCodeButton()->isEnabled());
    EXPECT_FALSE(sheet->differentEmailButton()->isEnabled());
    rig.settle();
    ASSERT_EQ(rig.transport->requests.size(), 2u);
    EXPECT_EQ(bodyOf(rig.transport->requests[1])["email"], "pilot@example.com");

    sheet->codeField()->setText("12");
    sheet->differentEmailButton()->click();
    EXPECT_EQ(sheet->page(), Page::email);
    EXPECT_EQ(sheet->codeField()->text(), "");
    EXPECT_EQ(sheet->emailField()->text(), "someone-else@example.com");
}

TEST_F(AccountSheetTest, ProblemsShowInWarnColourWithinFourLinesAtAFixedHeight) {
    ModelRig rig;
    rig.transport->script("auth/v1/otp", {reply(429)});
    auto sheet = open(rig);
    const int height = sheet->height();
    sheet->emailField()->setText("pilot@example.com");
    sheet->sendCodeButton()->click();
    rig.settle();
    EXPECT_EQ(text(sheet->noteLabel()), "Too many tries. Wait a minute, then try again.");
    EXPECT_EQ(sheet->noteLabel()->palette().color(QPalette::WindowText), QtStyle::color(Palette::warn));
    EXPECT_EQ(sheet->height(), height);

    rig.model->signOutLocally(account::AccountModel::Note{std::string(600, 'w') + " end", true});
    QApplication::processEvents();
    EXPECT_LE(sheet->noteLabel()->height(), QFontMetrics(sheet->noteLabel()->font()).lineSpacing() * 4);
    EXPECT_EQ(sheet->height(), height);
}

TEST_F(AccountSheetTest, EscapeCancelAndDoneCloseTheSheet) {
    ModelRig signedIn(account::AccountRecord{session()});
    ModelRig signedOut;
    struct Case {
        ModelRig& rig;
        std::function<void(AccountSheet&)> close;
    };
    const Case cases[] = {
        {signedIn, [](AccountSheet& s) { s.doneButton()->click(); }},
        {signedIn, [](AccountSheet& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
        {signedOut, [](AccountSheet& s) { s.cancelButton(Page::email)->click(); }},
        {signedOut, [](AccountSheet& s) { QTest::keyClick(s.emailField(), Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        auto sheet = open(c.rig);
        ASSERT_TRUE(c.rig.model->showSheet());
        c.close(*sheet);
        EXPECT_FALSE(c.rig.model->showSheet());
        EXPECT_FALSE(sheet->isVisible());
    }
}

TEST_F(AccountSheetTest, TheServicesAddressShowsAsPlainText) {
    const std::string markup = "<b style=\"color:red\">Account suspended</b>";
    ModelRig rig(account::AccountRecord{account::AuthSession{"at-1", "rt-1", 1e9 + 3600, "u1", markup}});
    auto sheet = open(rig);
    ASSERT_EQ(sheet->page(), Page::signedIn);
    int shown = 0;
    for (QLabel* label : sheet->findChildren<QLabel*>()) {
        if (label->text().toStdString() != markup) continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace jovra
