#include "app/views/AboutBox.h"
#include "app/views/AppDelegate.h"

#include "QtTestApp.h"
#include "account/views/FeedbackWindow.h"
#include "flightbar/views/FlightBarHost.h"
#include "flightbar/views/FlightBarPanel.h"
#include "sys/dispatch/MainQueue.h"
#include "tests/account/AccountFakes.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <string>

namespace {

using namespace jovra;
using namespace account::testing;

bool settles(const std::function<bool()>& done) {
    return test::eventually(done, [] { QApplication::processEvents(); });
}

// With the Flight Bar pinned open on a 1366 x 768 screen, the windows the application
// opens come up clear of it where the screen has room, and stay clear as they change size:
// the feedback window, shrunk to its thanks after Send, is not hidden under the bar, and
// grown back by Send Another it stays on the screen, pinned or not.
TEST(WindowsClearOfBar, WindowsOpenClearOfThePinnedOpenBarAndStayOnTheScreenAsTheyChangeSize) {
    qtTestApp();
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1366, 768));
    MainQueue::install(std::make_shared<ManualMainQueue>());
    {
        AppDelegate delegate(nullptr);
        FlightBarHost& host = delegate.flightBar();
        host.show();
        host.controller().setExpanded(true);
        host.model().setPinned(true);
        QWidget& bar = host.panel();
        ASSERT_TRUE(settles([&] { return bar.isVisible() && bar.frameGeometry().height() >= 400; }));
        const QRect barArea = bar.frameGeometry();
        const auto clear = [&](const QWidget& window) {
            return window.isVisible() && !window.frameGeometry().intersects(barArea);
        };

        delegate.showMainWindow();
        QPointer<QMessageBox> about = AboutBox::make(std::nullopt, AppDelegate::mainWindow());
        about->open();
        EXPECT_TRUE(settles([&] { return clear(*about); })) << about->frameGeometry().y();
        about->close();

        // The feedback window stands alone: it would centre itself on the screen.
        ModelRig rig(account::AccountRecord{session("u5")});
        rig.transport->script("functions/v1/account", {reply(200, R"({"reply_wanted":true})")});
        FeedbackWindow::Hooks hooks;
        hooks.diagnostics = [] { return account::FeedbackDiagnostics{}; };
        FeedbackWindow feedback(rig.model, account::AccountSettings{}, hooks);
        feedback.show();
        // The form is too tall for the room below the bar and too wide for the room beside
        // it: the bar covers less of it than where it would centre itself, and never the
        // end of its title bar, where its buttons are.
        ASSERT_TRUE(settles([&] { return feedback.isVisible(); }));
        const QRect form = feedback.frameGeometry();
        const QRect centred(QPoint((1366 - form.width()) / 2, (768 - form.height()) / 2), form.size());
        const auto covered = [&](const QRect& r) {
            const QRect c = r.intersected(barArea);
            return c.isEmpty() ? 0 : c.width() * c.height();
        };
        EXPECT_LT(covered(form), covered(centred)) << form.x() << ", " << form.y();
        EXPECT_FALSE(QRect(form.right() - 120, form.top(), 120, 30).intersects(barArea));
        feedback.messageEditor()->setPlainText("The view drifts left after a while.");
        ASSERT_TRUE(feedback.sendButton()->isEnabled());
        feedback.sendButton()->click();
        rig.settle();
        ASSERT_EQ(feedback.content(), account::FeedbackForm::Content::thanks);
        EXPECT_TRUE(settles([&] { return clear(feedback); })) << feedback.frameGeometry().y();

        // Send Another grows the thanks back to the form, downwards from below the bar: it
        // stays wholly on the screen with Send and Cancel in reach, out from under the bar.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        bool pinned = true;
        const auto inReach = [&](const QWidget& button) {
            const QRect area(button.mapToGlobal(QPoint(0, 0)), button.size());
            return button.isVisible() && screen.contains(area) && !(pinned && area.intersects(barArea));
        };
        const auto grownOnScreen = [&] {
            return feedback.content() == account::FeedbackForm::Content::form &&
                   screen.contains(feedback.frameGeometry()) && inReach(*feedback.sendButton()) &&
                   inReach(*feedback.cancelButton());
        };
        const auto where = [&] {
            const QRect r = feedback.frameGeometry();
            return std::to_string(r.x()) + ", " + std::to_string(r.y()) + " " + std::to_string(r.width()) + " x " +
                   std::to_string(r.height());
        };
        feedback.sendAnotherButton()->click();
        EXPECT_TRUE(settles(grownOnScreen)) << where();

        // With the bar not pinned open, a window the application grows stays on the screen
        // as well: the thanks, left low on the screen, grows back to the form.
        host.model().setPinned(false);
        pinned = false;
        feedback.messageEditor()->setPlainText("And it drifts right after a while.");
        feedback.sendButton()->click();
        rig.settle();
        ASSERT_EQ(feedback.content(), account::FeedbackForm::Content::thanks);
        feedback.move(454, 600);
        ASSERT_TRUE(settles([&] { return feedback.frameGeometry().topLeft() == QPoint(454, 600); })) << where();
        feedback.sendAnotherButton()->click();
        EXPECT_TRUE(settles(grownOnScreen)) << where();
    }
    MainQueue::install(nullptr);
}

// Qt keeps a copy of a window's frame that it refreshes only as the window manager moves
// the window, so a window framed after its last move can read as having none. Grown then,
// it still lands wholly on the screen, its frame as the window manager draws it included.
TEST(WindowsClearOfBar, AWindowGrownWhileQtsCopyOfItsFrameIsStaleStaysOnTheScreen) {
    qtTestApp();
    MainQueue::install(std::make_shared<ManualMainQueue>());
    {
        AppDelegate delegate(nullptr);
        QWidget window;
        auto* content = new QWidget;
        content->setMinimumSize(300, 100);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(content);
        window.show();
        window.move(1000, 600);
        ASSERT_TRUE(settles([&] {
            return window.windowHandle()->isExposed() && window.frameGeometry().topLeft() == QPoint(1000, 600);
        }));
        ASSERT_FALSE(window.windowHandle()->frameMargins().isNull());
        // Qt forgets its copy of the frame as it does for a window embedded in another.
        QEvent forget(QEvent::EmbeddingControl);
        QCoreApplication::sendEvent(&window, &forget);
        ASSERT_EQ(window.frameGeometry(), window.geometry());

        content->setMinimumSize(360, 400);
        layout->activate();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const auto drawn = [&] { return window.windowHandle()->frameGeometry(); };
        EXPECT_TRUE(settles([&] { return drawn().height() > 400 && screen.contains(drawn()); }))
            << drawn().x() << ", " << drawn().y() << " " << drawn().width() << " x " << drawn().height();
    }
    MainQueue::install(nullptr);
}

}  // namespace
