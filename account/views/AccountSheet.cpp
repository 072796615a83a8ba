#include "account/views/AccountSheet.h"

#include "account/views/AccountLook.h"
#include "account/views/ActivityIndicator.h"
#include "platform/qt/QtStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace jovra {
namespace {

namespace T = account::AccountSheetText;
using account::AccountSheetState;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QLabel* headline(const char* text, QWidget* parent) {
    return QtStyle::label(text, QtStyle::font(Palette::headlineFont), Palette::text, parent);
}

QLabel* caption(const QString& text, QWidget* parent) {
    return AccountLook::wrapping(QtStyle::label(text, QtStyle::font(Palette::captionFont), Palette::dim, parent));
}

QLineEdit* field(const char* placeholder, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    // The placeholder is the only word that says what goes in; it stays the name once text is typed.
    edit->setAccessibleName(placeholder);
    edit->setFont(QtStyle::systemFont(14));
    return edit;
}

// "Cancel" or "Sign Out", a flexible space, then the page's main button.
QHBoxLayout* buttonRow(QPushButton* leading, QPushButton* trailing) {
    auto* row = new QHBoxLayout;
    row->addWidget(leading, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

AccountSheet::AccountSheet(std::shared_ptr<account::AccountModel> account, QWidget* parent)
    : QDialog(parent), account_(std::move(account)) {
    setObjectName("accountSheet");
    setWindowTitle("Account");
    setWindowModality(Qt::WindowModal);
    AccountLook::darkWindow(this);
    setFixedWidth(sheetWidth);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(14);
    emailPage_ = buildEmailPage();
    codePage_ = buildCodePage();
    signedInPage_ = buildSignedInPage();
    stack->addWidget(emailPage_);
    stack->addWidget(codePage_);
    stack->addWidget(signedInPage_);
    memoryOnly_ = caption(QString(), this);
    memoryOnly_->setTextFormat(Qt::PlainText);
    stack->addWidget(memoryOnly_);

    // The note row keeps its height, so the sheet does not jump as notes come and go.
    auto* noteRow = new QWidget(this);
    noteRow->setFixedHeight(noteRowHeight);
    auto* row = new QHBoxLayout(noteRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    activity_ = new ActivityIndicator(noteRow);
    note_ = AccountLook::wrapping(new QLabel(noteRow));
    note_->setTextFormat(Qt::PlainText);  // may carry words from the service
    note_->setFont(QtStyle::font(Palette::captionFont));
    note_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note_->setMaximumHeight(QFontMetrics(note_->font()).lineSpacing() * 4);
    row->addWidget(activity_, 0, Qt::AlignTop);
    row->addWidget(note_, 1, Qt::AlignTop);
    row->addStretch(0);  // keeps the indicator at the leading edge when no note shows
    stack->addWidget(noteRow);
    stack->addStretch(1);

    connect(email_, &QLineEdit::textChanged, this, [this] { render(); });
    connect(code_, &QLineEdit::textChanged, this, [this] { render(); });
    connect(emailCancel_, &QPushButton::clicked, this, &AccountSheet::reject);
    connect(codeCancel_, &QPushButton::clicked, this, &AccountSheet::reject);
    connect(done_, &QPushButton::clicked, this, &AccountSheet::reject);
    connect(sendCode_, &QPushButton::clicked, this, [this] {
        awaitingAnswer_ = true;
        account_->sendCode(email_->text().toStdString());
    });
    connect(signIn_, &QPushButton::clicked, this, [this] {
        awaitingAnswer_ = true;
        account_->verifyCode(code_->text().toStdString());
    });
    connect(newCode_, &QPushButton::clicked, this, [this] {
        // The address the pending code went to, not what the e-mail field holds now.
        account_->sendCode(account_->phase().address);
    });
    connect(differentEmail_, &QPushButton::clicked, this, [this] {
        code_->clear();
        account_->useDifferentEmail();
    });
    connect(signOut_, &QPushButton::clicked, this, [this] { account_->signOut(); });

    subscription_ = account_->changed().subscribe([this](account::AccountModel::Field field) {
        if (field != account::AccountModel::Field::showSheet) render();
    });
    render();
}

AccountSheet::~AccountSheet() { account_->changed().unsubscribe(subscription_); }

QWidget* AccountSheet::buildEmailPage() {
    auto* page = new QWidget(this);
    auto* stack = AccountLook::pageStack(page, 12);
    stack->addWidget(headline(T::emailTitle, page));
    stack->addWidget(caption(T::emailDetail, page));
    email_ = field(T::emailPlaceholder, page);
    stack->addWidget(email_);
    emailCancel_ = AccountLook::plainButton(T::cancel, page);
    sendCode_ = AccountLook::plainButton(T::sendCode, page);
    AccountLook::prominent(sendCode_);
    stack->addLayout(buttonRow(emailCancel_, sendCode_));
    return page;
}

QWidget* AccountSheet::buildCodePage() {
    auto* page = new QWidget(this);
    auto* stack = AccountLook::pageStack(page, 12);
    stack->addWidget(headline(T::codeTitle, page));
    codeDetail_ = caption(QString(), page);
    stack->addWidget(codeDetail_);
    code_ = field(T::codePlaceholder, page);
    // Codes are digits; no spelling help or capitals in the way.
    code_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    stack->addWidget(code_);
    codeCancel_ = AccountLook::plainButton(T::cancel, page);
    signIn_ = AccountLook::plainButton(T::signIn, page);
    AccountLook::prominent(signIn_);
    stack->addLayout(buttonRow(codeCancel_, signIn_));
    auto* links = new QHBoxLayout;
    links->setSpacing(16);
    newCode_ = AccountLook::linkButton(T::sendNewCode, page);
    differentEmail_ = AccountLook::linkButton(T::differentEmail, page);
    for (QPushButton* link : {newCode_, differentEmail_}) {
        link->setAutoDefault(false);
        link->setFont(QtStyle::font(Palette::captionFont));
        links->addWidget(link, 0, Qt::AlignVCenter);
    }
    links->addStretch(1);
    stack->addLayout(links);
    return page;
}

QWidget* AccountSheet::buildSignedInPage() {
    auto* page = new QWidget(this);
    auto* stack = AccountLook::pageStack(page, 12);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(headline(T::signedInTitle, page));
    address_ = caption(QString(), page);
    heading->addWidget(address_);
    stack->addLayout(heading);
    auto* divider = new QFrame(page);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QString("background: %1; border: none;").arg(QtStyle::hex(Palette::hairline)));
    stack->addWidget(divider);
    signOut_ = AccountLook::plainButton(T::signOut, page);
    done_ = AccountLook::plainButton(T::done, page);
    stack->addLayout(buttonRow(signOut_, done_));
    return page;
}

QWidget* AccountSheet::pageWidget(Page page) const {
    switch (page) {
    case Page::email: return emailPage_;
    case Page::code: return codePage_;
    case Page::reading:
    case Page::signedIn: return signedInPage_;
    }
    return nullptr;
}

void AccountSheet::render() {
    const Page before = state_.page;
    const bool hadMemoryOnlyLine = !state_.memoryOnlyLine.empty();
    state_ = AccountSheetState::of(*account_, email_->text().toStdString(), code_->text().toStdString());
    for (QWidget* page : {emailPage_, codePage_, signedInPage_}) page->setVisible(page == pageWidget(state_.page));

    // A dialog has one default button: the main button of the page on show.
    QPushButton* main = state_.page == Page::email ? sendCode_ : state_.page == Page::code ? signIn_ : done_;
    for (QPushButton* b : {sendCode_, signIn_, done_}) {
        if (b != main) b->setDefault(false);
    }
    main->setDefault(true);
    email_->setEnabled(state_.fieldEnabled);
    code_->setEnabled(state_.fieldEnabled);
    sendCode_->setEnabled(state_.confirmEnabled);
    signIn_->setEnabled(state_.confirmEnabled);
    newCode_->setEnabled(state_.othersEnabled);
    differentEmail_->setEnabled(state_.othersEnabled);
    signOut_->setEnabled(state_.othersEnabled);
    if (state_.page == Page::code) codeDetail_->setText(qs(state_.detail));
    if (state_.page == Page::signedIn || state_.page == Page::reading) address_->setText(qs(state_.detail));
    memoryOnly_->setText(qs(state_.memoryOnlyLine));
    memoryOnly_->setVisible(!state_.memoryOnlyLine.empty());

    activity_->setVisible(state_.showsActivity);
    note_->setVisible(state_.note.has_value());
    if (state_.note) {
        note_->setText(qs(state_.note->text));
        AccountLook::setColor(note_, state_.note->isProblem ? Palette::warn : Palette::dim);
    }
    if (before != state_.page || !isVisible()) {
        fitHeight();
        focusPending_ = true;
    } else if (hadMemoryOnlyLine != !state_.memoryOnlyLine.empty()) {
        fitHeight();
    }
    // A request the user sent from a field has been answered with a problem: the
    // field to correct takes the keyboard with its text selected, so the next key
    // replaces it rather than landing on whatever the busy sheet moved the focus to.
    bool correct = false;
    if (awaitingAnswer_ && !account_->busy()) {
        awaitingAnswer_ = false;
        correct = state_.note && state_.note->isProblem;
    }
    QLineEdit* field = state_.page == Page::email ? email_ : state_.page == Page::code ? code_ : nullptr;
    // The problem is the field's description: a screen reader reads it with the field as the
    // field takes the keyboard, and at once when it changes while the field has it.
    const QString problem = state_.note && state_.note->isProblem ? qs(state_.note->text) : QString();
    for (QLineEdit* f : {email_, code_}) f->setAccessibleDescription(f == field ? problem : QString());
    if (field && state_.fieldEnabled && (focusPending_ || correct)) {
        // A disabled field refuses the focus, so it is given once the field can be typed in.
        field->setFocus();
        if (correct) field->selectAll();
        focusPending_ = false;
    } else if (!field && focusPending_) {
        // The page that went away may have held the focus; it never stays on a hidden control.
        done_->setFocus();
        focusPending_ = false;
    }
}

void AccountSheet::fitHeight() {
    layout()->activate();
    const int h = layout()->totalHeightForWidth(sheetWidth);
    setFixedHeight(h > 0 ? h : layout()->totalSizeHint().height());
}

void AccountSheet::reject() {
    QDialog::reject();
    account_->setShowSheet(false);
}

}  // namespace jovra
