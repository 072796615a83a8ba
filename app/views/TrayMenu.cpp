#include "app/views/TrayMenu.h"

#include "app/views/AppIcon.h"
#include "platform/qt/PlainText.h"
#include "platform/qt/QtStyle.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>

namespace jovra {
namespace {

// Menu texts are shown as written: a single '&' would mark the next letter as a
// mnemonic ("Lean _Depth" in a tray host's menu).
QString menuText(const std::string& text) { return PlainText::title(QString::fromStdString(text)); }

// A menu bar's title with its mnemonic marked, the rest as written.
QString menuText(const MenuBarText::Menu& menu) {
    const std::string title = menu.title;
    const std::size_t at = MenuBarText::mnemonicIndex(menu);
    if (at == std::string::npos) return menuText(title);
    return menuText(title.substr(0, at)) + '&' + menuText(title.substr(at));
}

// The global hot key in the shortcut column. It is grabbed for the whole desktop
// elsewhere; here it only answers while the menu itself has the keyboard.
void showShortcut(QAction* action, const std::string& keys) {
    action->setShortcut(QKeySequence(QString::fromStdString(keys)));
    action->setShortcutContext(Qt::WidgetShortcut);
}

template <typename... Args>
void call(const std::function<void(Args...)>& f, Args... args) {
    if (f) f(args...);
}

}  // namespace

TrayMenu::TrayMenu(Inputs inputs, Actions actions, FlightBarModel& bar, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), actions_(std::move(actions)), bar_(bar), menu_(new QMenu) {
    status_ = new QAction(this);
    status_->setEnabled(false);

    showBar_ = toggle(MenuBarText::showFlightBar, [this](bool checked) { call(actions_.setBarHidden, !checked); });
    expand_ = toggle(MenuBarText::expandFlightBar, [this](bool checked) { call(actions_.setBarExpanded, checked); });
    pin_ = toggle(MenuBarText::pinPanelOpen, [this](bool checked) { call(actions_.setPinned, checked); });
    position_ = new QMenu(menuText(MenuBarText::position), menu_.get());
    positionMenuAction_ = position_->menuAction();
    auto* group = new QActionGroup(position_);
    beside_ = position_->addAction(menuText(MenuBarText::besideNotch));
    top_ = position_->addAction(menuText(MenuBarText::topOfScreen));
    for (auto [action, value] : {std::pair{beside_, FlightBarGeometry::Position::besideNotch},
                                 std::pair{top_, FlightBarGeometry::Position::topOfScreen}}) {
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, value = value] {
            if (!refreshing_ && actions_.setPosition) actions_.setPosition(value);
        });
    }

    startStop_ = add("", [this] { call(actions_.startStop); });
    center_ = add("", [this] { call(actions_.centerView); });
    pause_ = add("", [this] { call(actions_.togglePause); });
    lean_ = toggle(MenuBarText::leanAndDepth, [this](bool checked) { call(actions_.setLeanEnabled, checked); });

    account_ = add("", [this] { call(actions_.openAccount); });
    settings_ = add(MenuBarText::settings, [this] { call(actions_.openSettings); });
    settings_->setShortcut(QKeySequence("Ctrl+,"));
    help_ = add(MenuBarText::helpAndSupport, [this] { call(actions_.openHelp); });
    helpInHelpMenu_ = add(MenuBarText::helpAndSupportInHelpMenu, [this] { call(actions_.openHelp); });
    about_ = add(MenuBarText::about, [this] { call(actions_.showAbout); });
    feedback_ = add(MenuBarText::sendFeedback, [this] { call(actions_.sendFeedback); });
    updates_ = add(MenuBarText::checkForUpdates, [this] { call(actions_.checkForUpdates); });
    quit_ = add(MenuBarText::quit, [this] { call(actions_.quit); });
    quit_->setShortcut(QKeySequence("Ctrl+Q"));

    menu_->addActions({status_});
    menu_->addSeparator();
    menu_->addActions({showBar_, pin_, positionMenuAction_});
    menu_->addSeparator();
    menu_->addActions({startStop_, center_, pause_});
    menu_->addSeparator();
    menu_->addAction(lean_);
    menu_->addSeparator();
    menu_->addActions({account_, settings_, help_, feedback_, updates_});
    menu_->addSeparator();
    menu_->addAction(quit_);
    QtStyle::darkMenu(menu_.get());
    QtStyle::darkMenu(position_);

    showShortcut(showBar_, MenuBarText::shortcut(HotKey::flightBar));
    showShortcut(expand_, MenuBarText::shortcut(HotKey::expand));

    connect(menu_.get(), &QMenu::aboutToShow, this, [this] { refresh(); });
    refresh();
}

TrayMenu::~TrayMenu() = default;

QAction* TrayMenu::add(const char* title, std::function<void()> action) {
    auto* a = new QAction(menuText(title), this);
    connect(a, &QAction::triggered, this, [this, action = std::move(action)] {
        if (!refreshing_) action();
    });
    return a;
}

QAction* TrayMenu::toggle(const char* title, std::function<void(bool)> action) {
    auto* a = new QAction(menuText(title), this);
    a->setCheckable(true);
    // Checks set by refresh() are not the user's choice.
    connect(a, &QAction::triggered, this, [this, action = std::move(action)](bool checked) {
        if (!refreshing_) action(checked);
    });
    return a;
}

void TrayMenu::fillMenuBar(QMenuBar* bar) {
    const auto addMenu = [bar](const MenuBarText::Menu& title) {
        QMenu* menu = bar->addMenu(menuText(title));
        // The popup's name for assistive technology. Not its window title: the
        // application's title belongs to the main window alone.
        menu->setAccessibleName(QString::fromUtf8(title.title));
        QtStyle::darkMenu(menu);
        return menu;
    };
    QMenu* app = addMenu(MenuBarText::applicationMenu);
    app->addActions({account_, settings_, updates_});
    app->addSeparator();
    app->addAction(quit_);

    QMenu* tracking = addMenu(MenuBarText::trackingMenu);
    tracking->addActions({startStop_, center_, pause_});
    tracking->addSeparator();
    tracking->addAction(lean_);

    QMenu* flightBar = addMenu(MenuBarText::flightBarMenu);
    flightBar->addActions({showBar_, expand_, pin_, positionMenuAction_});

    QMenu* help = addMenu(MenuBarText::helpMenu);
    help->addActions({helpInHelpMenu_, feedback_});
    help->addSeparator();
    help->addAction(about_);

    for (QMenu* menu : {app, tracking, flightBar, help})
        connect(menu, &QMenu::aboutToShow, this, [this] { refresh(); });
}

void TrayMenu::showIcon() {
    if (!tray_) {
        tray_ = new QSystemTrayIcon(this);
        tray_->setContextMenu(menu_.get());
        // A click (or the double click some hosts send instead) brings the window
        // or puts it away; the menu stays on the other button.
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) call(actions_.toggleMainWindow);
            // A double click arrives after the click's Trigger: it ends with the window shown.
            if (reason == QSystemTrayIcon::DoubleClick) call(actions_.showMainWindow);
        });
    }
    refresh();
    tray_->show();
}

void TrayMenu::refresh() {
    refreshing_ = true;
    const AppState app = inputs_.app ? inputs_.app() : AppState{};
    status_->setText(menuText(MenuBarText::statusLine(app)));
    showBar_->setChecked(!bar_.hidden());
    expand_->setChecked(bar_.expanded());
    pin_->setChecked(bar_.pinned());
    positionMenuAction_->setVisible(bar_.screenHasNotch());
    beside_->setChecked(bar_.position() == FlightBarGeometry::Position::besideNotch);
    top_->setChecked(bar_.position() == FlightBarGeometry::Position::topOfScreen);
    const auto startStop = MenuBarText::startStop(app);
    startStop_->setText(menuText(startStop.title));
    const auto center = MenuBarText::centerView(app);
    center_->setText(menuText(center.title));
    center_->setEnabled(center.enabled);
    showShortcut(center_, center.shortcut);
    const auto pause = MenuBarText::pauseResume(app);
    pause_->setText(menuText(pause.title));
    pause_->setEnabled(pause.enabled);
    showShortcut(pause_, pause.shortcut);
    lean_->setChecked(app.leanEnabled);
    account_->setText(menuText(MenuBarText::accountTitle(inputs_.hasAccountRecord && inputs_.hasAccountRecord())));
    updates_->setEnabled(inputs_.canCheckForUpdates && inputs_.canCheckForUpdates());
    if (tray_) {
        tray_->setIcon(AppIcon::tray(MenuBarText::icon(app)));
        // Hosts are told of each change; only a new text is one.
        const QString tip = QString::fromStdString(MenuBarText::toolTip(app));
        if (tray_->toolTip() != tip) tray_->setToolTip(tip);
    }
    refreshing_ = false;
}

}  // namespace jovra
