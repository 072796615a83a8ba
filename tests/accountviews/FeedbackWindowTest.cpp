#include "account/views/FeedbackWindow.h"

#include "account/AccountFakes.h"
#include "account/views/AccountLook.h"
#include "account/views/SupportEmailLine.h"
#include "platform/qt/QtStyle.h"
#include "views/FocusRing.h"
#include "views/QtTestApp.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>

namespace jovra {
namespace {

using namespace account::testing;
using account::Feedback;
using Content = account::FeedbackForm::Content;

std::string text(const QLabel* l) { return l->text().toStdString(); }
std::string text(const QAbstractButton* b) { return b->text().toStdString(); }

const account::AccountSettings settings{"", "", "https://jovra.example/support#desktop", "help@jovra.example"};

class FeedbackWindowTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }

    std::unique_ptr<FeedbackWindow> open(ModelRig& rig) {
        FeedbackWindow::Hooks hooks;
        hooks.diagnostics = [] { return account::FeedbackDiagnostics{{"tracking_state", "paused"}}; };
        hooks.showMainWindow = [this] { ++mainWindowShown; };
        auto window = std::make_unique<FeedbackWindow>(rig.model, settings, hooks);
        window->show();
        return window;
    }
    int mainWindowShown = 0;
};

// A screen reader reads each kind by its title, as one of the "Type" group, and the
// message box by what it holds.
TEST_F(FeedbackWindowTest, AScreenReaderReadsTheFormsWords) {
    ModelRig rig(account::AccountRecord{session("u5")});
    auto window = open(rig);
    const auto name = [](QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); };
    for (const Feedback::Kind kind : Feedback::allKinds) {
        QPushButton* button = window->kindButton(kind);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        EXPECT_EQ(a->text(QAccessible::Name), button->text());
        EXPECT_EQ(a->role(), QAccessible::RadioButton);
        EXPECT_EQ(a->state().checked, kind == Feedback::Kind::bug);
        EXPECT_EQ(name(button->parentWidget()), "Type");
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button->parentWidget())->role(), QAccessible::Grouping);
    }
    EXPECT_EQ(name(window->messageEditor()), "Message");
}

TEST_F(FeedbackWindowTest, WritesSendsAndThanks) {
    ModelRig rig(account::AccountRecord{session("u5")});
    rig.transport->script("functions/v1/account", {reply(200, R"({"reply_wanted":true})")});
    auto window = open(rig);
    EXPECT_EQ(window->windowTitle().toStdString(), "Send Feedback");
    EXPECT_EQ(window->width(), 460);
    EXPECT_EQ(window->content(), Content::form);
    EXPECT_TRUE(window->kindButton(Feedback::Kind::bug)->isChecked());
    EXPECT_EQ(text(window->counterLabel()), "0 / 4000");
    EXPECT_EQ(text(window->replyToggle()), "Reply to me at u5@example.com");
    EXPECT_FALSE(window->sendButton()->isEnabled());
    EXPECT_TRUE(window->errorLabel()->isHidden());

    window->kindButton(Feedback::Kind::suggestion)->click();
    QTest::keyClicks(window->messageEditor(), "  Add a lean curve ");
    EXPECT_EQ(text(window->counterLabel()), "16 / 4000");
    window->replyToggle()->click();
    window->diagnosticsToggle()->click();
    ASSERT_TRUE(window->sendButton()->isEnabled());
    window->sendButton()->click();
    EXPECT_EQ(text(window->sendButton()), "Sending\u2026");
    EXPECT_FALSE(window->sendButton()->isEnabled());
    EXPECT_TRUE(window->cancelButton()->isEnabled());
    rig.settle();

    const auto body = bodyOf(rig.transport->requests.at(0));
    EXPECT_EQ(body["kind"], "suggestion");
    EXPECT_EQ(body["reply_wanted"], true);
    EXPECT_EQ(body["diagnostics"]["tracking_state"], "paused");
    EXPECT_EQ(window->content(), Content::thanks);
    EXPECT_EQ(text(window->thanksLabel()), "We'll reply by email to u5@example.com.");

    window->sendAnotherButton()->click();
    EXPECT_EQ(window->content(), Content::form);
    EXPECT_EQ(window->messageEditor()->toPlainText(), "");
    EXPECT_TRUE(window->kindButton(Feedback::Kind::bug)->isChecked());
    EXPECT_FALSE(window->replyToggle()->isChecked());
    EXPECT_FALSE(window->diagnosticsToggle()->isChecked());
}

TEST_F(FeedbackWindowTest, AFailedSendShowsItsSentenceAndTheSupportAddress) {
    ModelRig rig(account::AccountRecord{session()});
    rig.transport->script("functions/v1/account", {reply(429, R"({"code":"too_many_feedback"})")});
    // Not shown until the error is there, as a window raised again later.
    auto window = std::make_unique<FeedbackWindow>(rig.model, settings, FeedbackWindow::Hooks{});
    window->messageEditor()->setPlainText("Camera drops at night.");
    window->sendButton()->click();
    rig.settle();
    window->show();
    EXPECT_FALSE(window->errorLabel()->isHidden());
    EXPECT_EQ(text(window->errorLabel()), "You've sent several messages in the last hour. Try again later.");
    EXPECT_EQ(window->errorLabel()->palette().color(QPalette::WindowText), QtStyle::color(AccountLook::red));
    EXPECT_FALSE(window->errorSupportLine()->isHidden());
    EXPECT_TRUE(window->errorSupportLine()->label()->text().contains(
        "mailto:help@jovra.example?subject=JOVRA%20Desktop%20support"));
    EXPECT_EQ(text(window->sendButton()), "Send");
    EXPECT_EQ(window->messageEditor()->toPlainText(), "Camera drops at night.");
    EXPECT_FALSE(window->helpLink()->isHidden());
    // The form grew for the sentence: the counter (its text at the top of its
    // label) keeps its place below the text box's border.
    QApplication::processEvents();
    const QRect editor = window->messageEditor()->geometry();
    const QRect counter = window->counterLabel()->geometry();
    EXPECT_GT(counter.top(), editor.bottom());
}

TEST_F(FeedbackWindowTest, SigningOutShowsTheNoticeAndKeepsTheDraft) {
    ModelRig rig(account::AccountRecord{session()});
    auto window = open(rig);
    window->messageEditor()->setPlainText("Half written");
    rig.model->signOutLocally(std::nullopt);
    EXPECT_EQ(window->content(), Content::signedOut);
    EXPECT_FALSE(window->contentWidget(Content::signedOut)->isHidden());
    EXPECT_TRUE(window->contentWidget(Content::form)->isHidden());
    window->openAccountButton()->click();
    EXPECT_EQ(mainWindowShown, 1);

    rig.transport->script("auth/v1/otp", {reply(200)});
    rig.transport->script("auth/v1/verify", {reply(200, sessionReply("at-3"))});
    rig.model->sendCode("u1@example.com");
    rig.settle();
    rig.model->verifyCode("123456");
    rig.settle();
    EXPECT_EQ(window->content(), Content::form);
    EXPECT_EQ(window->messageEditor()->toPlainText(), "Half written");
}

TEST_F(FeedbackWindowTest, CancelAndEscapeCloseButReturnInTheEditorIsANewLine) {
    ModelRig rig(account::AccountRecord{session()});
    auto window = open(rig);
    QTest::keyClicks(window->messageEditor(), "line");
    QTest::keyClick(window->messageEditor(), Qt::Key_Return);
    EXPECT_TRUE(rig.worker.jobs.empty());
    EXPECT_EQ(window->messageEditor()->toPlainText(), "line\n");
    window->cancelButton()->click();
    EXPECT_FALSE(window->isVisible());

    auto again = open(rig);
    QTest::keyClick(again.get(), Qt::Key_Escape);
    EXPECT_FALSE(again->isVisible());
}

TEST_F(FeedbackWindowTest, WithoutSupportSettingsTheLinksStayOut) {
    ModelRig rig;
    FeedbackWindow window(rig.model, account::AccountSettings{}, {});
    EXPECT_EQ(window.content(), Content::signedOut);
    EXPECT_TRUE(window.helpLink()->isHidden());
    EXPECT_TRUE(window.errorSupportLine()->isHidden());
}

TEST_F(FeedbackWindowTest, TheThanksShowTheServicesAddressAsPlainText) {
    const std::string markup = "<h1 style=\"color:red\">Account suspended</h1>";
    ModelRig rig(account::AccountRecord{account::AuthSession{"at-1", "rt-1", 1e9 + 3600, "u1", markup}});
    rig.transport->script("functions/v1/account", {reply(200, R"({"reply_wanted":true})")});
    auto window = open(rig);
    window->messageEditor()->setPlainText("Camera drops at night.");
    window->replyToggle()->click();
    window->sendButton()->click();
    rig.settle();
    ASSERT_EQ(window->content(), Content::thanks);
    EXPECT_EQ(text(window->thanksLabel()), "We'll reply by email to " + markup + ".");
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().contains("Account suspended")) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << text(label);
        }
    }
}

// The form's controls show the keyboard focus in the accent, and an unchecked box
// has a border that shows on the dark ground.
TEST_F(FeedbackWindowTest, FocusAndUncheckedBoxesAreVisible) {
    ModelRig rig(account::AccountRecord{session("u5")});
    auto window = open(rig);
    QTest::keyClicks(window->messageEditor(), "A lean curve, please");
    for (QWidget* control : std::initializer_list<QWidget*>{
             window->kindButton(Feedback::Kind::bug), window->kindButton(Feedback::Kind::suggestion),
             window->messageEditor(), window->replyToggle(), window->diagnosticsToggle(), window->sendButton()})
        EXPECT_GE(focusRingPixels(control), 20) << control->metaObject()->className();

    QCheckBox* box = window->replyToggle();
    box->clearFocus();
    ASSERT_FALSE(box->isChecked());
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QImage picture = box->grab().toImage();
    int brightest = 0;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
        for (int x = indicator.left(); x <= indicator.right(); ++x)
            brightest = std::max(brightest, picture.pixelColor(x, y).lightness());
    }
    EXPECT_GE(brightest - QtStyle::color(Palette::background).lightness(), 60);
}

}  // namespace
}  // namespace jovra
