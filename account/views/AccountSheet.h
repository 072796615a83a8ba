#pragma once

#include "account/AccountModel.h"
#include "account/AccountSheetState.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace jovra {

class ActivityIndicator;

// The sheet over the main window in which the user signs in with an e-mailed
// code, or sees the account and signs out. It keeps only the texts of its two
// fields; the page, the busy state and the note come from the account model,
// and each button calls one model operation. Closing it in any way clears the
// model's showSheet.
class AccountSheet : public QDialog {
public:
    using Page = account::AccountSheetState::Page;

    static constexpr int sheetWidth = 360;
    static constexpr int noteRowHeight = 66;

    explicit AccountSheet(std::shared_ptr<account::AccountModel> account, QWidget* parent = nullptr);
    ~AccountSheet() override;

    Page page() const { return state_.page; }

    // For tests and the gallery.
    QWidget* pageWidget(Page page) const;
    QLineEdit* emailField() const { return email_; }
    QLineEdit* codeField() const { return code_; }
    QPushButton* sendCodeButton() const { return sendCode_; }
    QPushButton* signInButton() const { return signIn_; }
    QPushButton* newCodeButton() const { return newCode_; }
    QPushButton* differentEmailButton() const { return differentEmail_; }
    QPushButton* signOutButton() const { return signOut_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* cancelButton(Page page) const { return page == Page::code ? codeCancel_ : emailCancel_; }
    QLabel* codeDetailLabel() const { return codeDetail_; }
    QLabel* addressLabel() const { return address_; }
    QLabel* noteLabel() const { return note_; }
    QLabel* memoryOnlyLabel() const { return memoryOnly_; }
    ActivityIndicator* activity() const { return activity_; }

protected:
    // Escape, Cancel, Done and the window's close button all end here.
    void reject() override;

private:
    QWidget* buildEmailPage();
    QWidget* buildCodePage();
    QWidget* buildSignedInPage();
    void render();
    void fitHeight();

    std::shared_ptr<account::AccountModel> account_;
    std::size_t subscription_ = 0;
    account::AccountSheetState state_;
    // Set when a page with a field comes up; the field takes the focus once it is
    // enabled (a page may arrive while a request still holds its field).
    bool focusPending_ = true;
    // Set by Send Code and Sign In until the model has answered the request.
    bool awaitingAnswer_ = false;

    QWidget* emailPage_;
    QWidget* codePage_;
    QWidget* signedInPage_;
    QLineEdit* email_;
    QLineEdit* code_;
    QPushButton* emailCancel_;
    QPushButton* sendCode_;
    QPushButton* codeCancel_;
    QPushButton* signIn_;
    QPushButton* newCode_;
    QPushButton* differentEmail_;
    QPushButton* signOut_;
    QPushButton* done_;
    QLabel* codeDetail_;
    QLabel* address_;
    ActivityIndicator* activity_;
    QLabel* note_;
    QLabel* memoryOnly_;
};

}  // namespace jovra
