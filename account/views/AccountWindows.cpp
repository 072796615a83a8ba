#include "account/views/AccountWindows.h"

#include "account/views/AccountSheet.h"
#include "account/views/FeedbackWindow.h"
#include "sys/dispatch/MainQueue.h"
#include "platform/http/AccountServices.h"

#include <QDesktopServices>
#include <QUrl>

#include <cstdlib>

namespace jovra {

std::unique_ptr<AccountWindows> AccountWindows::make(const UserDefaults* defaults, Hooks hooks) {
    auto settings = account::AccountSettings::read(defaults, [](const char* name) { return std::getenv(name); });
    auto services = std::make_unique<AccountServices>(settings, MainQueue::installed());
    auto model = services->model();
    return std::make_unique<AccountWindows>(std::move(model), std::move(settings), std::move(hooks),
                                            std::move(services));
}

AccountWindows::AccountWindows(std::shared_ptr<account::AccountModel> model, account::AccountSettings settings,
                               Hooks hooks, std::unique_ptr<AccountServices> services)
    : settings_(std::move(settings)),
      hooks_(std::move(hooks)),
      services_(std::move(services)),
      model_(std::move(model)) {
    subscription_ = model_->changed().subscribe([this](account::AccountModel::Field field) {
        if (field == account::AccountModel::Field::showSheet) followShowSheet();
    });
}

AccountWindows::~AccountWindows() {
    shutdown();
    model_->changed().unsubscribe(subscription_);
}

void AccountWindows::openSheet() {
    if (hooks_.showMainWindow) hooks_.showMainWindow();
    model_->setShowSheet(true);
    if (sheet_) {
        sheet_->raise();
        sheet_->activateWindow();
    }
}

void AccountWindows::followShowSheet() {
    if (model_->showSheet() && !sheet_) {
        // Each presentation starts with empty fields.
        sheet_ = new AccountSheet(model_, hooks_.mainWindow ? hooks_.mainWindow() : nullptr);
        sheet_->open();
    } else if (!model_->showSheet() && sheet_) {
        AccountSheet* closing = sheet_;
        sheet_ = nullptr;
        closing->hide();
        closing->deleteLater();
    }
}

void AccountWindows::openFeedback() {
    if (!feedback_) {
        auto diagnostics = [appState = hooks_.appState] {
            return account::FeedbackForm::diagnostics(appState ? appState() : AppState{}, {JOVRA_VERSION, std::nullopt},
                                                      account::OsVersion::current());
        };
        feedback_ = new FeedbackWindow(model_, settings_, {std::move(diagnostics), hooks_.showMainWindow});
        // Closing the window discards its draft.
        connect(feedback_, &QDialog::finished, feedback_, &QObject::deleteLater);
    }
    feedback_->show();
    feedback_->raise();
    feedback_->activateWindow();
}

void AccountWindows::openSupportPage() {
    if (auto page = settings_.supportPageURL()) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(*page)));
        return;
    }
    if (!supportNotice_) {
        supportNotice_ =
            new QMessageBox(QMessageBox::Information, QString::fromUtf8(account::FeedbackText::helpAndSupport),
                            QString::fromUtf8(account::AccountSettings::noSupportPageText), QMessageBox::Ok,
                            hooks_.mainWindow ? hooks_.mainWindow() : nullptr);
        supportNotice_->setAttribute(Qt::WA_DeleteOnClose);
    }
    supportNotice_->show();
    supportNotice_->raise();
    supportNotice_->activateWindow();
}

void AccountWindows::shutdown() {
    delete supportNotice_.data();
    delete feedback_.data();
    delete sheet_.data();
    model_->setShowSheet(false);
    if (services_) services_->shutdown();
}

}  // namespace jovra
