#include "app/views/TrayMenu.h"

#include "platform/qt/QtStyle.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace jovra {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

void call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

TrayMenu::TrayMenu(Inputs inputs, Actions actions, FlightBarModel& bar, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), actions_(std::move(actions)), bar_(bar), menu_(new QMenu) {
    status_ = menu_->addAction(QString());
    status_->setEnabled(false);
    menu_->addSeparator();

    showBar_ = add(MenuBarText::showFlightBar, {});
    showBar_->setCheckable(true);
    connect(showBar_, &QAction::triggered, this, [this](bool checked) {
        if (!refreshing_ && actions_.setBarHidden) actions_.setBarHidden(!checked);
    });
    pin_ = add(MenuBarText::pinPanelOpen, {});
    pin_->setCheckable(true);
    connect(pin_, &QAction::triggered, this, [this](bool checked) {
        if (!refreshing_ && actions_.setPinned) actions_.setPinned(checked);
    });
    position_ = menu_->addMenu(MenuBarText::position);
    positionMenuAction_ = position_->menuAction();
    auto* group = new QActionGroup(position_);
    beside_ = position_->addAction(MenuBarText::besideNotch);
    top_ = position_->addAction(MenuBarText::topOfScreen);
    for (auto [action, value] : {std::pair{beside_, FlightBarGeometry::Position::besideNotch},
                                 std::pair{top_, FlightBarGeometry::Position::topOfScreen}}) {
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, value = value] {
            if (!refreshing_ && actions_.setPosition) actions_.setPosition(value);
        });
    }
    menu_->addSeparator();

    startStop_ = add(QString(), [this] { call(actions_.startStop); });
    center_ = add(QString(), [this] { call(actions_.centerView); });
    pause_ = add(QString(), [this] { call(actions_.togglePause); });
    menu_->addSeparator();

    lean_ = add(MenuBarText::leanAndDepth, {});
    lean_->setCheckable(true);
    connect(lean_, &QAction::triggered, this, [this](bool checked) {
        if (!refreshing_ && actions_.setLeanEnabled) actions_.setLeanEnabled(checked);
    });
    menu_->addSeparator();

    account_ = add(QString(), [this] { call(actions_.openAccount); });
    add(MenuBarText::settings, [this] { call(actions_.openSettings); })->setShortcut(QKeySequence("Ctrl+,"));
    add(MenuBarText::helpAndSupport, [this] { call(actions_.openHelp); });
    add(MenuBarText::sendFeedback, [this] { call(actions_.sendFeedback); });
    updates_ = add(MenuBarText::checkForUpdates, [this] { call(actions_.checkForUpdates); });
    menu_->addSeparator();
    add(MenuBarText::quit, [this] { call(actions_.quit); })->setShortcut(QKeySequence("Ctrl+Q"));

    connect(menu_.get(), &QMenu::aboutToShow, this, [this] { refresh(); });
    refresh();
}

TrayMenu::~TrayMenu() = default;

QAction* TrayMenu::add(const QString& title, std::function<void()> action) {
    QAction* a = menu_->addAction(title);
    if (action) {
        connect(a, &QAction::triggered, this, [this, action = std::move(action)] {
            if (!refreshing_) action();
        });
    }
    return a;
}

void TrayMenu::showIcon() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    if (!tray_) {
        tray_ = new QSystemTrayIcon(this);
        tray_->setContextMenu(menu_.get());
        tray_->setToolTip("JOVRA Desktop");
    }
    refresh();
    tray_->show();
}

void TrayMenu::refresh() {
    refreshing_ = true;
    const AppState app = inputs_.app ? inputs_.app() : AppState{};
    status_->setText(qs(MenuBarText::statusLine(app)));
    showBar_->setChecked(!bar_.hidden());
    pin_->setChecked(bar_.pinned());
    positionMenuAction_->setVisible(bar_.screenHasNotch());
    beside_->setChecked(bar_.position() == FlightBarGeometry::Position::besideNotch);
    top_->setChecked(bar_.position() == FlightBarGeometry::Position::topOfScreen);
    const auto startStop = MenuBarText::startStop(app);
    startStop_->setText(qs(startStop.title));
    const auto center = MenuBarText::centerView(app);
    center_->setText(qs(center.title));
    center_->setEnabled(center.enabled);
    const auto pause = MenuBarText::pauseResume(app);
    pause_->setText(qs(pause.title));
    pause_->setEnabled(pause.enabled);
    lean_->setChecked(app.leanEnabled);
    account_->setText(qs(MenuBarText::accountTitle(inputs_.hasAccountRecord && inputs_.hasAccountRecord())));
    updates_->setEnabled(inputs_.canCheckForUpdates && inputs_.canCheckForUpdates());
    if (tray_) tray_->setIcon(icon(MenuBarText::icon(app)));
    refreshing_ = false;
}

// Drawn rather than loaded, so the icon needs no theme: a viewfinder's corner
// marks, ringed while running, filled while a face is tracked, bars when paused.
QIcon TrayMenu::icon(MenuBarText::Icon kind) {
    QPixmap pixmap(44, 44);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QtStyle::color(Palette::text);
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    const QRectF r(5, 5, 34, 34);
    if (kind == MenuBarText::Icon::viewfinder) {
        const qreal l = 9;
        for (QPointF c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            const qreal dx = c.x() < 22 ? l : -l;
            const qreal dy = c.y() < 22 ? l : -l;
            p.drawLine(c, c + QPointF(dx, 0));
            p.drawLine(c, c + QPointF(0, dy));
        }
        return QIcon(pixmap);
    }
    p.drawEllipse(r);
    if (kind == MenuBarText::Icon::pauseCircle) {
        p.drawLine(QPointF(18, 15), QPointF(18, 29));
        p.drawLine(QPointF(26, 15), QPointF(26, 29));
    } else {
        p.setBrush(kind == MenuBarText::Icon::viewfinderCircleFill ? ink : Qt::transparent);
        p.drawEllipse(QPointF(22, 22), 6, 6);
    }
    return QIcon(pixmap);
}

}  // namespace jovra
