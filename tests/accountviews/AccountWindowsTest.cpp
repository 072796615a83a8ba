#include "account/views/AccountWindows.h"

#include "account/AccountFakes.h"
#include "views/QtTestApp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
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

TEST(AccountWindows, WithoutAConfiguredServiceNothingIsSent) {
    qtTestApp();
    auto transport = std::make_shared<FakeTransport>();
    auto main = std::make_shared<ManualMainQueue>();
    ManualExecutor worker;
    const account::AccountEndpoint endpoint(transport, "", "");
    auto now = [] { return 1e9; };
    auto model = account::AccountModel::make({account::SupabaseAuth(endpoint, now), account::AccountAPI(endpoint),
                                              std::make_shared<FakeStore>(), now, worker.executor(), main});
    AccountWindows windows(model, {}, {});
    windows.openSheet();
    windows.sheet()->emailField()->setText("pilot@example.com");
    windows.sheet()->sendCodeButton()->click();
    while (!worker.jobs.empty() || main->pendingCount() > 0) {
        worker.runAll();
        main->runPending();
    }
    EXPECT_TRUE(transport->requests.empty());
    EXPECT_EQ(windows.sheet()->noteLabel()->text().toStdString(),
              "Something went wrong at JOVRA's end. Try again in a few minutes.");
}

}  // namespace
}  // namespace jovra
