#include "app/views/ContentView.h"

#include "app/MainWindowText.h"
#include "app/MenuBarText.h"
#include "app/views/MainWindowParts.h"
#include "platform/qt/AccessibleRole.h"
#include "platform/qt/AccessibleSlider.h"
#include "platform/qt/QtStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace jovra {
namespace {

namespace MW = MainWindowText;

QString qs(const std::string& text) { return QString::fromStdString(text); }

using QtStyle::label;

QLabel* wrapping(QLabel* l) {
    l->setWordWrap(true);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return l;
}

QString buttonStyle(const Rgb& fill, const Rgb& text) {
    return QString(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 7px;"
               " padding: 7px 8px; }"
               "QPushButton:pressed { background: %3; }"
               "QPushButton:disabled { background: %4; color: %5; border-color: %4; }")
               .arg(QtStyle::hex(fill), QtStyle::hex(text), QtStyle::hex(Palette::hairline),
                    QtStyle::hex(Palette::surface), QtStyle::hex(Palette::hairline)) +
           QtStyle::focusRule("QPushButton", "6px 7px", fill);
}

}  // namespace

ContentView::ContentView(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setObjectName("main");
    AccessibleRole::set(this, QAccessible::Window);
    setWindowTitle(MW::windowTitle);
    setAutoFillBackground(true);
    setPalette(QtStyle::darkPalette());

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(18);
    // The window's commands; the panel below keeps its own size under the bar.
    menuBar_ = new QMenuBar(this);
    menuBar_->setStyleSheet(
        QString("QMenuBar { background: %1; color: %2; }"
                "QMenuBar::item:selected { background: %3; }")
            .arg(QtStyle::hex(Palette::surface), QtStyle::hex(Palette::text), QtStyle::hex(Palette::hairline)));
    stack->setMenuBar(menuBar_);
    // F10 opens the first menu, as GTK and KDE programs do; Alt with a menu's
    // underlined letter opens that one.
    auto* firstMenu = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(firstMenu, &QShortcut::activated, this, [this] {
        if (!menuBar_->actions().isEmpty()) menuBar_->setActiveAction(menuBar_->actions().first());
    });

    // Header
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(label("JOVRA", QtStyle::font(Palette::titleFont), Palette::jovra, this), 0, Qt::AlignBottom);
    header->addWidget(label("Desktop", QtStyle::font(Palette::titleFont), Palette::text, this), 0, Qt::AlignBottom);
    header->addStretch(1);
    header->addWidget(label(MW::subtitle, QtStyle::font(Palette::captionFont), Palette::dim, this), 0, Qt::AlignBottom);
    stack->addLayout(header);
    header_ = header;

    // Account row
    account_ = new QPushButton(this);
    account_->setStyleSheet(buttonStyle(Palette::surface, Palette::text));
    account_->setFont(QtStyle::font(Palette::captionFont));
    connect(account_, &QPushButton::clicked, this, [this] {
        if (actions_.openAccount) actions_.openAccount();
    });
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(account_);
    accountRow->addStretch(1);
    stack->addLayout(accountRow);

    // Status card
    auto* card = new QFrame(this);
    card->setObjectName("statusCard");
    card->setStyleSheet(
        QString("#statusCard { background: %1; border-radius: 12px; }").arg(QtStyle::hex(Palette::surface)));
    auto* cardStack = new QVBoxLayout(card);
    cardStack->setContentsMargins(14, 14, 14, 14);
    cardStack->setSpacing(12);
    camera_ = new StatusRow(MW::cameraLabel, card);
    face_ = new StatusRow(MW::faceLabel, card);
    xplane_ = new StatusRow(MW::xplaneLabel, card);
    auto* confidenceRow = new QHBoxLayout;
    confidenceRow->setSpacing(10);
    confidenceRow->addSpacing(8);
    auto* confidenceName =
        label(QString(MW::confidenceLabel).toUpper(), QtStyle::font(Palette::labelFont), Palette::dim, card);
    confidenceName->setFixedWidth(92);
    confidenceRow->addWidget(confidenceName);
    confidence_ = new ConfidenceBar(card);
    confidence_->setAccessibleName(MW::confidenceLabel);
    confidenceRow->addWidget(confidence_, 1, Qt::AlignVCenter);
    cardStack->addWidget(camera_);
    cardStack->addWidget(face_);
    cardStack->addLayout(confidenceRow);
    cardStack->addWidget(xplane_);
    stack->addWidget(card);

    // Buttons
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    primary_ = new QPushButton(this);
    center_ = new QPushButton(this);
    pause_ = new QPushButton(this);
    for (QPushButton* b : {primary_, center_, pause_}) {
        b->setFont(QtStyle::font(Palette::bodyFont));
        buttons->addWidget(b);
    }
    center_->setStyleSheet(buttonStyle(Palette::surface, Palette::text));
    pause_->setStyleSheet(buttonStyle(Palette::surface, Palette::text));
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (actions_.startStop) actions_.startStop();
    });
    connect(center_, &QPushButton::clicked, this, [this] {
        if (actions_.centerView) actions_.centerView();
    });
    connect(pause_, &QPushButton::clicked, this, [this] {
        if (actions_.togglePause) actions_.togglePause();
    });
    stack->addLayout(buttons);

    // Settings
    auto* settings = new QVBoxLayout;
    settings->setSpacing(6);
    auto* sensitivityRow = new QHBoxLayout;
    sensitivityRow->addWidget(
        label(QString(MW::sensitivityLabel).toUpper(), QtStyle::font(Palette::labelFont), Palette::dim, this));
    sensitivityRow->addStretch(1);
    sensitivityValue_ = label(QString(), QtStyle::font(Palette::captionFont), Palette::text, this);
    sensitivityRow->addWidget(sensitivityValue_);
    settings->addLayout(sensitivityRow);
    slider_ = new QSlider(Qt::Horizontal, this);
    // Read as the multiplier shown above it, not as the step it is on.
    AccessibleSlider::set(
        slider_, {MW::sliderToSensitivity, MW::sensitivityToSlider, [this] { return sensitivityValue_->text(); }});
    slider_->setRange(0, MW::sliderSteps);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setAccessibleName(MW::sensitivityLabel);
    slider_->setStyleSheet(QString("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                                   "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                                   "QSlider::handle:horizontal { background: white; width: 16px; margin: -6px 0;"
                                   " border-radius: 8px; }"
                                   "QSlider::handle:horizontal:focus { border: 2px solid %2; width: 12px; }")
                               .arg(QtStyle::hex(Palette::hairline), QtStyle::hex(Palette::jovra)));
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        if (!rendering_ && actions_.setSensitivity) actions_.setSensitivity(MW::sliderToSensitivity(position));
    });
    settings->addWidget(slider_);
    settings->addSpacing(8);
    lean_ = new SettingRow(MW::leanTitle, MW::leanDetail, this);
    keepOnTop_ = new SettingRow(MW::keepOnTopTitle, MW::keepOnTopDetail, this);
    connect(lean_->toggle(), &QAbstractButton::toggled, this, [this](bool on) {
        if (!rendering_ && actions_.setLeanEnabled) actions_.setLeanEnabled(on);
    });
    connect(keepOnTop_->toggle(), &QAbstractButton::toggled, this, [this](bool on) {
        if (!rendering_ && actions_.setKeepOnTop) actions_.setKeepOnTop(on);
    });
    settings->addWidget(lean_);
    settings->addWidget(keepOnTop_);
    stack->addLayout(settings);

    // Notice, then help at the bottom
    notice_ = wrapping(label(QString(), QtStyle::font(Palette::captionFont), Palette::dim, this));
    stack->addWidget(notice_);
    stack->addStretch(1);
    stack->addWidget(wrapping(
        label(QString("%1\n%2").arg(MW::hotKeyHelp1, MW::hotKeyHelp2), QtStyle::systemFont(11), Palette::dim, this)));
    stack->addWidget(wrapping(label(MW::privacyLine, QtStyle::systemFont(11), Palette::dim, this)));

    render(AppState{}, false);
    // The window itself holds the focus when it opens, so no control wears a ring
    // before the keyboard is used; Tab goes to the first control.
    setFocusPolicy(Qt::ClickFocus);
    setFocus();
}

void ContentView::setMenus(const std::function<void(QMenuBar*)>& fill) {
    fill(menuBar_);
    fitContent();
}

void ContentView::fitContent() {
    ensurePolished();
    layout()->activate();
    // The panel keeps its size unless its texts need more: the header on one line
    // at its fonts, and every wrapped line of the rows, notice and help.
    const int w = std::max(width, header_->sizeHint().width() + 40);
    const int h = std::max(height + menuBar_->sizeHint().height(), layout()->totalHeightForWidth(w));
    if (size() != QSize(w, h)) setFixedSize(w, h);
}

void ContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitContent();
    if (actions_.onAppear) actions_.onAppear();
}

void ContentView::render(const AppState& state, bool hasAccountRecord) {
    rendering_ = true;
    account_->setText(qs(MenuBarText::accountTitle(hasAccountRecord)));

    const auto camera = MW::cameraRow(state);
    camera_->set(qs(camera.value), camera.color);
    const auto face = MW::faceRow(state);
    face_->set(qs(face.value), face.color);
    const auto xplane = MW::xplaneRow(state);
    xplane_->set(qs(xplane.value), xplane.color);
    const auto bar = MW::confidenceBar(state);
    confidence_->set(bar.fraction, bar.color);

    const auto primary = MW::primaryButton(state);
    primary_->setText(qs(primary.value));
    primary_->setStyleSheet(buttonStyle(primary.color, Palette::background));
    const auto center = MW::centerButton(state);
    center_->setText(qs(center.title));
    center_->setEnabled(center.enabled);
    const auto pause = MW::pauseButton(state);
    pause_->setText(qs(pause.title));
    pause_->setEnabled(pause.enabled);

    sensitivityValue_->setText(qs(MW::sensitivityText(state.sensitivity)));
    slider_->setAccessibleDescription(sensitivityValue_->text());
    slider_->setValue(MW::sensitivityToSlider(state.sensitivity));
    lean_->toggle()->setChecked(state.leanEnabled);
    keepOnTop_->toggle()->setChecked(state.keepOnTop);

    notice_->setVisible(state.notice.has_value());
    notice_->setText(state.notice ? qs(*state.notice) : QString());
    fitContent();
    rendering_ = false;
}

}  // namespace jovra
