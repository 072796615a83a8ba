#include "account/views/FeedbackWindow.h"

#include "account/views/AccountLook.h"
#include "account/views/SupportEmailLine.h"
#include "platform/qt/AccessibleRole.h"
#include "platform/qt/PlainText.h"
#include "platform/qt/QtStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace jovra {
namespace {

namespace T = account::FeedbackText;
using account::Feedback;
using account::FeedbackForm;
using Content = FeedbackForm::Content;

// The message box has no words beside it; this is what it holds.
constexpr const char* kMessageName = "Message";

// The platform's text styles, in pixels to match the palette's sizes.
QFont headlineFont() {
    QFont f = QtStyle::systemFont(15);
    f.setWeight(QFont::DemiBold);
    return f;
}
QFont bodyFont() { return QtStyle::systemFont(14); }
QFont calloutFont() { return QtStyle::systemFont(13); }
QFont captionFont() { return QtStyle::systemFont(12); }

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QLabel* secondary(const QString& text, const QFont& font, QWidget* parent) {
    return AccountLook::wrapping(QtStyle::label(text, font, Palette::dim, parent));
}

QString segmentStyle() {
    return QString(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 4px 10px; }"
               "QPushButton:checked { background: %4; color: white; border-color: %4; }")
               .arg(QtStyle::hex(Palette::surface), QtStyle::hex(Palette::text), QtStyle::hex(Palette::hairline),
                    QtStyle::hex(Palette::jovra)) +
           QtStyle::focusRule("QPushButton", "3px 9px", Palette::jovra);  // light: a chosen segment is filled
}

}  // namespace

FeedbackWindow::FeedbackWindow(std::shared_ptr<account::AccountModel> account, const account::AccountSettings& settings,
                               Hooks hooks, QWidget* parent)
    : QDialog(parent),
      account_(std::move(account)),
      form_(FeedbackForm::make()),
      hooks_(std::move(hooks)),
      supportPage_(settings.supportPageURL()) {
    setObjectName("feedback");
    setWindowTitle(T::windowTitle);
    AccountLook::darkWindow(this);
    setFixedWidth(windowWidth);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);
    thanksPage_ = buildThanks();
    signedOutPage_ = buildSignedOut(settings);
    formPage_ = buildForm(settings);
    stack->addWidget(thanksPage_);
    stack->addWidget(signedOutPage_);
    stack->addWidget(formPage_);
    stack->addStretch(1);

    form_->onChange([this] { render(); });
    subscription_ = account_->changed().subscribe([this](account::AccountModel::Field field) {
        if (field == account::AccountModel::Field::record) render();
    });
    render();
}

FeedbackWindow::~FeedbackWindow() {
    account_->changed().unsubscribe(subscription_);
    form_->onChange({});
}

QWidget* FeedbackWindow::buildThanks() {
    auto* page = new QWidget(this);
    auto* stack = AccountLook::pageStack(page, 12);
    auto* title = new QLabel(T::thanksTitle, page);
    title->setFont(headlineFont());
    stack->addWidget(title);
    thanks_ = secondary(QString(), bodyFont(), page);
    stack->addWidget(thanks_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    sendAnother_ = AccountLook::plainButton(T::sendAnother, page);
    done_ = AccountLook::plainButton(T::done, page);
    AccountLook::prominent(done_);
    row->addWidget(sendAnother_, 0, Qt::AlignVCenter);
    row->addWidget(done_, 0, Qt::AlignVCenter);
    stack->addLayout(row);
    connect(sendAnother_, &QPushButton::clicked, this, [this] { form_->sendAnother(); });
    connect(done_, &QPushButton::clicked, this, &QDialog::reject);
    return page;
}

QWidget* FeedbackWindow::buildSignedOut(const account::AccountSettings& settings) {
    auto* page = new QWidget(this);
    auto* stack = AccountLook::pageStack(page, 12);
    auto* title = new QLabel(T::signedOutTitle, page);
    title->setFont(headlineFont());
    stack->addWidget(title);
    stack->addWidget(secondary(T::signedOutDetail, bodyFont(), page));
    auto* mail = new SupportEmailLine(T::signedOutMailPrefix, settings.supportEmail, settings.supportMailURL(), page);
    mail->setVisible(mail->isAvailable());
    stack->addWidget(mail);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    openAccount_ = AccountLook::plainButton(T::openAccount, page);
    row->addWidget(openAccount_, 0, Qt::AlignVCenter);
    stack->addLayout(row);
    connect(openAccount_, &QPushButton::clicked, this, [this] {
        if (hooks_.showMainWindow) hooks_.showMainWindow();
    });
    return page;
}

QWidget* FeedbackWindow::buildForm(const account::AccountSettings& settings) {
    auto* page = new QWidget(this);
    auto* stack = AccountLook::pageStack(page, 12);

    // The picker is one group named "Type" (its label is not drawn); each segment reads its title.
    auto* picker = new QWidget(page);
    AccessibleRole::set(picker, QAccessible::Grouping);
    picker->setAccessibleName(T::typeLabel);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(page);
    group->setExclusive(true);
    for (std::size_t i = 0; i < Feedback::allKinds.size(); ++i) {
        const Feedback::Kind kind = Feedback::allKinds[i];
        auto* segment = new QPushButton(qs(Feedback::title(kind)), picker);
        segment->setCheckable(true);
        segment->setAutoExclusive(true);  // one of three, as a radio button reads
        segment->setAutoDefault(false);
        segment->setStyleSheet(segmentStyle());
        group->addButton(segment);
        segments->addWidget(segment, 1);
        kinds_[i] = segment;
        connect(segment, &QPushButton::toggled, this, [this, kind](bool on) {
            if (on && !rendering_) form_->draft().kind = kind;
        });
    }
    stack->addWidget(picker);

    message_ = new QPlainTextEdit(page);
    message_->setAccessibleName(kMessageName);
    message_->setFont(bodyFont());
    message_->setMinimumHeight(140);
    message_->setTabChangesFocus(true);
    message_->setStyleSheet(
        QString("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                " border-radius: 5px; padding: 4px; }")
            .arg(QtStyle::hex(Palette::surface), QtStyle::hex(Palette::text), QtStyle::hex(Palette::hairline)) +
        QtStyle::focusRule("QPlainTextEdit", "3px"));
    stack->addWidget(message_);
    connect(message_, &QPlainTextEdit::textChanged, this, [this] {
        if (rendering_) return;
        form_->draft().message = message_->toPlainText().toStdString();
        render();
    });

    auto* counterRow = new QHBoxLayout;
    counterRow->addStretch(1);
    counter_ = new QLabel(page);
    counter_->setFont(captionFont());
    counterRow->addWidget(counter_);
    stack->addLayout(counterRow);

    reply_ = new QCheckBox(page);
    includeDiagnostics_ = new QCheckBox(T::diagnosticsToggle, page);
    for (QCheckBox* toggle : {reply_, includeDiagnostics_}) {
        toggle->setFont(bodyFont());
        QtStyle::darkCheckBox(toggle);
        stack->addWidget(toggle);
    }
    connect(reply_, &QCheckBox::toggled, this, [this](bool on) {
        if (!rendering_) form_->draft().replyWanted = on;
    });
    connect(includeDiagnostics_, &QCheckBox::toggled, this, [this](bool on) {
        if (!rendering_) form_->draft().includeDiagnostics = on;
    });
    stack->addWidget(secondary(T::neverIncluded, captionFont(), page));

    error_ = AccountLook::wrapping(QtStyle::label(QString(), calloutFont(), AccountLook::red, page));
    stack->addWidget(error_);
    errorSupport_ = new SupportEmailLine(T::failedMailPrefix, settings.supportEmail, settings.supportMailURL(), page);
    stack->addWidget(errorSupport_);

    auto* actions = new QHBoxLayout;
    help_ = AccountLook::linkButton(PlainText::title(T::helpAndSupport), page);
    help_->setAutoDefault(false);
    help_->setVisible(supportPage_.has_value());
    connect(help_, &QPushButton::clicked, this, [this] {
        if (supportPage_) QDesktopServices::openUrl(QUrl(QString::fromStdString(*supportPage_)));
    });
    actions->addWidget(help_, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    cancel_ = AccountLook::plainButton(T::cancel, page);
    send_ = AccountLook::plainButton("", page);
    AccountLook::prominent(send_);
    actions->addWidget(cancel_, 0, Qt::AlignVCenter);
    actions->addWidget(send_, 0, Qt::AlignVCenter);
    stack->addLayout(actions);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(send_, &QPushButton::clicked, this, [this] {
        if (!form_->canSend()) return;
        const auto diagnostics = hooks_.diagnostics ? hooks_.diagnostics() : account::FeedbackDiagnostics{};
        form_->send(*account_, diagnostics);
    });
    return page;
}

FeedbackForm::Content FeedbackWindow::content() const { return form_->content(account_->record().has_value()); }

QWidget* FeedbackWindow::contentWidget(Content content) const {
    switch (content) {
    case Content::thanks: return thanksPage_;
    case Content::signedOut: return signedOutPage_;
    case Content::form: return formPage_;
    }
    return nullptr;
}

QPushButton* FeedbackWindow::kindButton(Feedback::Kind kind) const {
    for (std::size_t i = 0; i < Feedback::allKinds.size(); ++i) {
        if (Feedback::allKinds[i] == kind) return kinds_[i];
    }
    return nullptr;
}

void FeedbackWindow::render() {
    rendering_ = true;
    const Content shown = content();
    for (Content c : {Content::thanks, Content::signedOut, Content::form}) contentWidget(c)->setVisible(c == shown);
    const auto& record = account_->record();
    const Feedback& draft = form_->draft();

    // A dialog has one default button: Return sends on the form and closes on the thanks.
    (shown == Content::thanks ? send_ : done_)->setDefault(false);
    (shown == Content::thanks ? done_ : send_)->setDefault(true);
    if (form_->sent()) thanks_->setText(qs(FeedbackForm::thanksDetail(*form_->sent(), record)));

    kindButton(draft.kind)->setChecked(true);
    // Only a new draft replaces the editor's text, so typing keeps its cursor.
    if (message_->toPlainText().toStdString() != draft.message) message_->setPlainText(qs(draft.message));
    counter_->setText(qs(form_->counterText()));
    AccountLook::setColor(counter_, form_->counterOverLimit() ? AccountLook::red : Palette::dim);
    reply_->setText(PlainText::title(qs(FeedbackForm::replyToggleTitle(record))));  // holds the address
    reply_->setChecked(draft.replyWanted);
    includeDiagnostics_->setChecked(draft.includeDiagnostics);
    error_->setVisible(form_->error().has_value());
    errorSupport_->setVisible(form_->error().has_value() && errorSupport_->isAvailable());
    if (form_->error()) error_->setText(qs(account::message(*form_->error())));
    send_->setText(qs(form_->sendTitle()));
    send_->setEnabled(form_->canSend());
    rendering_ = false;
    fitHeight();
}

void FeedbackWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window rendered before it was first shown measured its rows unlaid out.
    fitHeight();
}

void FeedbackWindow::fitHeight() {
    layout()->activate();
    const int h = layout()->totalHeightForWidth(windowWidth);
    setFixedHeight(h > 0 ? h : layout()->totalSizeHint().height());
}

}  // namespace jovra
