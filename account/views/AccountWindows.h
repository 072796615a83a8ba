#pragma once

#include "account/AccountModel.h"
#include "account/AccountSettings.h"
#include "account/views/AccountSheet.h"
#include "account/views/FeedbackWindow.h"
#include "tracking/AppState.h"
#include "platform/http/AccountServices.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace jovra {

class UserDefaults;

// The account in the running application: the account services, the account
// sheet over the main window while the model asks for it, and the one feedback
// window. The application makes one at launch and shuts it down at quit.
class AccountWindows : public QObject {
public:
    struct Hooks {
        std::function<QWidget*()> mainWindow;  // the sheet's parent
        std::function<void()> showMainWindow;
        std::function<AppState()> appState;  // the tracking state that goes with feedback
    };

    // The real services, configured from the settings and the environment.
    static std::unique_ptr<AccountWindows> make(const UserDefaults* defaults, Hooks hooks);

    AccountWindows(std::shared_ptr<account::AccountModel> model, account::AccountSettings settings, Hooks hooks,
                   std::unique_ptr<AccountServices> services = nullptr);
    ~AccountWindows() override;

    const std::shared_ptr<account::AccountModel>& model() const { return model_; }
    // Signed in, or not known yet while the keyring is read: the menus then say
    // "Account…" rather than a "Sign In…" that may turn out wrong.
    bool mayBeSignedIn() const {
        return model_->record().has_value() || model_->phase().step == account::AccountModel::Phase::Step::reading;
    }

    // The main window comes forward with the account sheet over it.
    void openSheet();
    // Brings the feedback window forward, opening a fresh one if none is open.
    void openFeedback();
    // The support web page in the default browser; when none is set, a message
    // over the main window that says which setting to set.
    void openSupportPage();
    // The support page, when the settings or the environment set one up.
    std::optional<std::string> supportPageURL() const { return settings_.supportPageURL(); }
    // Closes the windows, aborts requests in flight and stops the worker.
    void shutdown();

    AccountSheet* sheet() const { return sheet_; }
    FeedbackWindow* feedbackWindow() const { return feedback_; }
    QMessageBox* supportNotice() const { return supportNotice_; }

private:
    void followShowSheet();

    account::AccountSettings settings_;
    Hooks hooks_;
    std::unique_ptr<AccountServices> services_;
    std::shared_ptr<account::AccountModel> model_;
    std::size_t subscription_ = 0;
    QPointer<AccountSheet> sheet_;
    QPointer<FeedbackWindow> feedback_;
    QPointer<QMessageBox> supportNotice_;
};

}  // namespace jovra
