#include "account/views/AccountWindows.h"

#include "account/AccountFakes.h"
#include "views/QtTestApp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace jovra {
namespace {

using namespace account::testing;

void deliverDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(AccountWindows, PresentsAFreshSheetOverTheMainWindowWhileAsked) {
    qtTestApp();
    ModelRig rig;
    rig.transport->script("auth/v1/otp", {reply(200)});
    QWidget mainWindow;
    int shown = 0;
    AccountWindows windows(rig.model, {}, {[&] { return &mainWindow; }, [&] { ++shown; }, {}});

    windows.openSheet();
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(windows.sheet());
    EXPECT_EQ(windows.sheet()->parentWidget(), &mainWindow);
    windows.sheet()->emailField()->setText("pilot@example.com");
    windows.sheet()->sendCodeButton()->click();
    windows.sheet()->cancelButton(AccountSheet::Page::email)->click();  // the request runs on
    EXPECT_FALSE(rig.model->showSheet());
    EXPECT_FALSE(windows.sheet());
    rig.settle();

    windows.openSheet();
    ASSERT_TRUE(windows.sheet());
    EXPECT_EQ(windows.sheet()->page(), AccountSheet::Page::code);
    EXPECT_EQ(windows.sheet()->emailField()->text(), "");
    EXPECT_EQ(windows.sheet()->codeField()->text(), "");
    windows.shutdown();
    EXPECT_FALSE(windows.sheet());
}

// The menus say "Account…" while the keyring is read, not a "Sign In…" that may flip.
TEST(AccountWindows, TheMenusNeverSaySignedOutBeforeTheKeyringHasAnswered) {
    qtTestApp();
    ModelRig signedOut(std::nullopt, ModelRig::Read::later);
    AccountWindows windows(signedOut.model, {}, {});
    EXPECT_TRUE(windows.mayBeSignedIn());
    signedOut.settle();
    EXPECT_FALSE(windows.mayBeSignedIn());
}

TEST(AccountWindows, OneFeedbackWindowWhoseDraftGoesWhenClosed) {
    qtTestApp();
    ModelRig rig(account::AccountRecord{session()});
    AccountWindows windows(rig.model, {}, {});
    windows.openFeedback();
    QPointer<FeedbackWindow> first = windows.feedbackWindow();
    ASSERT_TRUE(first);
    first->form().draft().message = "draft";
    windows.openFeedback();
    EXPECT_EQ(windows.feedbackWindow(), first.data());
    first->cancelButton()->click();
    deliverDeletes();
    EXPECT_FALSE(first);
    windows.openFeedback();
    ASSERT_TRUE(windows.feedbackWindow());
    EXPECT_EQ(windows.feedbackWindow()->form().draft().message, "");
}

TEST(AccountWindows, HelpAndSupportWithoutAPageSaysWhichSettingToSet) {
    qtTestApp();
    ModelRig rig;
    QWidget mainWindow;
    AccountWindows windows(rig.model, {}, {[&] { return &mainWindow; }, {}, {}});
    windows.openSupportPage();
    QPointer<QMessageBox> notice = windows.supportNotice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->parentWidget(), &mainWindow);
    EXPECT_EQ(notice->text().toStdString(),
              "No support page is set up on this computer. Set supportPageURL (an https "
              "address) in settings.json, as the README describes.");
    windows.openSupportPage();  // asked again: the same message comes forward
    EXPECT_EQ(windows.supportNotice(), notice.data());
    windows.shutdown();
    EXPECT_FALSE(notice);
}

TEST(AccountWindows, WithoutAConfiguredServiceNothingIsSent) {
    qtTestApp();
    auto transport = std::make_shared<FakeTransport>();
    auto main = std::make_shared<ManualMainQueue>();
    ManualExecutor worker;
    const account::AccountEndpoint endpoint(transport, "", "");
    auto now = [] { return 1e9; };
    auto model = account::AccountModel::make({account::SupabaseAuth(endpoint, now), account::AccountAPI(endpoint),
                                              std::make_shared<FakeStore>(), now, worker.executor(), main});
    main->runPending();  // the stored record is read
    AccountWindows windows(model, {}, {});
    windows.openSheet();
    windows.sheet()->emailField()->setText("pilot@example.com");
    windows.sheet()->sendCodeButton()->click();
    while (!worker.jobs.empty() || main->pendingCount() > 0) {
        worker.runAll();
        main->runPending();
    }
    EXPECT_TRUE(transport->requests.empty());
    // Names what to set: no retry can cure a missing setting.
    EXPECT_EQ(windows.sheet()->noteLabel()->text().toStdString(),
              "Sign-in isn't set up on this computer. Set accountServiceBaseURL and accountServicePublishableKey in "
              "settings.json, as the README describes.");
}

}  // namespace
}  // namespace jovra
