#pragma once

#include "account/AccountModel.h"
#include "account/AccountSettings.h"
#include "account/FeedbackForm.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace jovra {

class SupportEmailLine;

// The "Send Feedback" window: signed in, the user picks a kind, writes, chooses
// reply and diagnostics and sends; signed out, it explains that feedback needs
// an account and offers the support address; after a send it thanks the user.
// The draft lives as long as the window: closing it discards the draft.
class FeedbackWindow : public QDialog {
public:
    struct Hooks {
        // The facts that may go with the message, read when "Send" is pressed.
        std::function<account::FeedbackDiagnostics()> diagnostics;
        std::function<void()> showMainWindow;
    };

    static constexpr int windowWidth = 460;

    FeedbackWindow(std::shared_ptr<account::AccountModel> account, const account::AccountSettings& settings,
                   Hooks hooks, QWidget* parent = nullptr);
    ~FeedbackWindow() override;

    account::FeedbackForm& form() { return *form_; }
    account::FeedbackForm::Content content() const;

    // For tests and the gallery.
    QWidget* contentWidget(account::FeedbackForm::Content content) const;
    QPushButton* kindButton(account::Feedback::Kind kind) const;
    QPlainTextEdit* messageEditor() const { return message_; }
    QLabel* counterLabel() const { return counter_; }
    QCheckBox* replyToggle() const { return reply_; }
    QCheckBox* diagnosticsToggle() const { return includeDiagnostics_; }
    QLabel* errorLabel() const { return error_; }
    SupportEmailLine* errorSupportLine() const { return errorSupport_; }
    QPushButton* helpLink() const { return help_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* sendButton() const { return send_; }
    QLabel* thanksLabel() const { return thanks_; }
    QPushButton* sendAnotherButton() const { return sendAnother_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* openAccountButton() const { return openAccount_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildThanks();
    QWidget* buildSignedOut(const account::AccountSettings& settings);
    QWidget* buildForm(const account::AccountSettings& settings);
    void render();
    // The height the shown texts need at the window's width.
    void fitHeight();

    std::shared_ptr<account::AccountModel> account_;
    std::shared_ptr<account::FeedbackForm> form_;
    Hooks hooks_;
    std::optional<std::string> supportPage_;
    std::size_t subscription_ = 0;
    bool rendering_ = false;  // widget updates from render() are not user input

    QWidget* thanksPage_;
    QWidget* signedOutPage_;
    QWidget* formPage_;
    QLabel* thanks_;
    QPushButton* sendAnother_;
    QPushButton* done_;
    QPushButton* openAccount_;
    std::array<QPushButton*, 3> kinds_{};
    QPlainTextEdit* message_;
    QLabel* counter_;
    QCheckBox* reply_;
    QCheckBox* includeDiagnostics_;
    QLabel* error_;
    SupportEmailLine* errorSupport_;
    QPushButton* help_;
    QPushButton* cancel_;
    QPushButton* send_;
};

}  // namespace jovra
