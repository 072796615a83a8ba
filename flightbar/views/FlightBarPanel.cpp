/*
 * Puts the bar's content in a frameless window that stays on top, and carries out what the
 * controller asks of it: placing, fading, raising, focus and the toast. The controller's
 * rectangles measure y upward from the bottom of the primary screen, Qt's downward from the top,
 * so each is flipped on its way in or out. An application-wide event filter reports presses, wheel
 * turns and gestures inside the window. A new move or fade stops the running one first, so the
 * latest request wins.
 */
#include "flightbar/views/FlightBarPanel.h"

#include "flightbar/FlightBarStatus.h"
#include "flightbar/views/BarPaint.h"
#include "flightbar/views/FlightBarView.h"
#include "flightbar/views/MapPane.h"
#include "platform/qt/AccessibleRole.h"
#include "platform/qt/DesktopMotion.h"
#include "platform/qt/WindowHints.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace jovra {
using namespace barpaint;

namespace {

constexpr Qt::WindowFlags kPanelFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

// "Flight Bar hidden Ctrl+Alt+N" in a capsule, under the menu bar.
class HiddenToast : public QWidget {
public:
    // The toast is a window of its own that lets input through, so clicks on it reach whatever
    // lies beneath.
    HiddenToast() : QWidget(nullptr, kPanelFlags | Qt::WindowTransparentForInput) {
        AccessibleRole::set(this, QAccessible::Notification);
        setAccessibleName(QString(FlightBarStatus::hiddenToastText) + " " + FlightBarStatus::hiddenToastKey);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        card(p, r, r.height() / 2, colour(Palette::background, 0.86), colour(Palette::hairline));
        const QFont label = barFont(11.5, QFont::Normal);
        const QFont key = barFont(10, QFont::Normal, true);
        const double lw = QFontMetricsF(label).horizontalAdvance(FlightBarStatus::hiddenToastText);
        const double kw = QFontMetricsF(key).horizontalAdvance(FlightBarStatus::hiddenToastKey);
        // The dot (7), a gap of 8, the label, another 8 and the key are centred as one group. With
        // a label 100 wide and a key 60 wide, the group is 183 wide and starts 91.5 left of the
        // centre.
        double x = r.center().x() - (7 + 8 + lw + 8 + kw) / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(colour(Palette::go));
        p.drawEllipse(QRectF(x, r.center().y() - 3.5, 7, 7));
        x += 15;
        p.setFont(label);
        p.setPen(colour(Palette::text));
        p.drawText(QRectF(x, 0, lw + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   FlightBarStatus::hiddenToastText);
        x += lw + 8;
        p.setFont(key);
        p.setPen(colour(Palette::jovraLight));
        p.drawText(QRectF(x, 0, kw + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, FlightBarStatus::hiddenToastKey);
    }
};

}  // namespace

FlightBarPanel::FlightBarPanel(FlightBarView* content)
    : QWidget(nullptr, kPanelFlags),
      content_(content),
      toast_(new HiddenToast),
      frameAnimation_(new QPropertyAnimation(this, "geometry", this)),
      fadeAnimation_(new QPropertyAnimation(this, "windowOpacity", this)),
      toastFade_(new QPropertyAnimation(toast_, "windowOpacity", this)) {
    AccessibleRole::set(this, QAccessible::Window);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt shows tooltips only in the active window, which this panel rarely is.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setWindowTitle("Flight Bar");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
    frameAnimation_->setDuration(220);
    frameAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    fadeAnimation_->setDuration(180);
    toastFade_->setDuration(180);
    // Installed on the application, the filter also sees events sent to the child widgets, which a
    // filter on the panel alone would miss.
    qApp->installEventFilter(this);
}

FlightBarPanel::~FlightBarPanel() {
    qApp->removeEventFilter(this);
    // The toast has no parent widget, so it must be deleted here.
    delete toast_;
}

bool FlightBarPanel::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // Comparing window() with this panel leaves out the toast and the application's other windows.
    // An event that a child ignores goes on to its parent and passes here again, so one press can
    // call onPointerEvent more than once.
    if ((type == QEvent::MouseButtonPress || type == QEvent::Wheel || type == QEvent::NativeGesture) &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this && onPointerEvent) {
        // The watched widget may be any child, so the hit test uses the cursor's global position
        // mapped into the map pane.
        const bool overMap = content_->mapShowing() &&
                             content_->mapPane()->rect().contains(content_->mapPane()->mapFromGlobal(QCursor::pos()));
        onPointerEvent(overMap);
    }
    // The base filter returns false, so the event is merely observed and still reaches its widget.
    return QWidget::eventFilter(watched, event);
}

double FlightBarPanel::screenBottom() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Uses y plus height because QRect::bottom() is one less: a screen at 0 with a height of 1080
    // gives 1080 here, not 1079. Without a screen the result is 0.
    return screen ? screen->geometry().y() + screen->geometry().height() : 0;
}

// On a screen 1080 high, a rectangle at y 1000 with height 40 gets the Qt top 1080 - 1000 - 40 =
// 40, and fromQt() turns that back into 1000. Fractions are cut off by the casts.
QRect FlightBarPanel::toQt(const FlightBarGeometry::Rect& r) const {
    return QRect(static_cast<int>(r.x), static_cast<int>(screenBottom() - r.y - r.height), static_cast<int>(r.width),
                 static_cast<int>(r.height));
}

FlightBarGeometry::Rect FlightBarPanel::fromQt(const QRect& r) const {
    return {double(r.x()), screenBottom() - r.y() - r.height(), double(r.width()), double(r.height())};
}

// Other screens are flipped about the primary screen's bottom too, so the rectangles of all
// monitors share one coordinate space.
FlightBarGeometry::ScreenMetrics FlightBarPanel::metricsOf(const QScreen& screen) const {
    // No camera housing on Linux: the bar always floats under the top panel.
    return FlightBarGeometry::ScreenMetrics{fromQt(screen.geometry()), fromQt(screen.availableGeometry()), 0, 0};
}

std::optional<FlightBarGeometry::ScreenMetrics> FlightBarPanel::mainScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return metricsOf(*screen);
}

FlightBarGeometry::Rect FlightBarPanel::frame() { return fromQt(geometry()); }

void FlightBarPanel::setFrame(const FlightBarGeometry::Rect& frame, bool animated) {
    // A move still running would overwrite the new geometry on its next step, so it is stopped
    // even when the new frame is set at once.
    frameAnimation_->stop();
    if (!animated) {
        setGeometry(toQt(frame));
        return;
    }
    // Starting from the present geometry lets a move that interrupts another carry on without a
    // jump.
    frameAnimation_->setStartValue(geometry());
    frameAnimation_->setEndValue(toQt(frame));
    frameAnimation_->start();
}

void FlightBarPanel::setLevel(int, bool) {}  // one stay-on-top level; the compositor draws shadows
bool FlightBarPanel::visible() { return isVisible(); }
bool FlightBarPanel::reduceMotion() { return DesktopMotion::reduced(); }
double FlightBarPanel::mouseX() { return QCursor::pos().x(); }
double FlightBarPanel::mouseY() { return screenBottom() - QCursor::pos().y(); }

// Fades from the present opacity to alpha and then calls done, if given. Stopping a fade early
// does not emit finished, so the done of an interrupted fade is not called.
void FlightBarPanel::fade(double alpha, std::function<void()> done) {
    fadeAnimation_->stop();
    // The animation object is reused, so without this the done callbacks of earlier fades would
    // run again at the end of this one.
    fadeAnimation_->disconnect();
    fadeAnimation_->setStartValue(windowOpacity());
    fadeAnimation_->setEndValue(alpha);
    // With reduced motion the duration is 0 and the window takes the final opacity at once.
    fadeAnimation_->setDuration(reduceMotion() ? 0 : 180);
    if (done) connect(fadeAnimation_, &QPropertyAnimation::finished, this, [done] { done(); });
    fadeAnimation_->start();
}

void FlightBarPanel::setAlpha(double alpha) { setWindowOpacity(alpha); }
void FlightBarPanel::orderFront() {
    // Must be read before show(), which makes it true.
    const bool wasVisible = isVisible();
    show();
    raise();
    // The window manager forgets the workspace choice when the window is unmapped.
    if (!wasVisible) WindowHints::setOnAllWorkspaces(this);
}
void FlightBarPanel::orderOut() { hide(); }
bool FlightBarPanel::isKey() { return isActiveWindow(); }
bool FlightBarPanel::mapFocus() { return mapFocus_; }

void FlightBarPanel::setMapFocus(bool focus) {
    if (focus == mapFocus_) return;
    mapFocus_ = focus;
    // The panel may take focus only while the map has it. The native window's
    // flag changes in place: QWidget::setWindowFlag would unmap and map it again
    // (a flicker, and the window manager forgets its workspace and stacking).
    const Qt::WindowFlags flags =
        focus ? windowFlags() & ~Qt::WindowDoesNotAcceptFocus : windowFlags() | Qt::WindowDoesNotAcceptFocus;
    overrideWindowFlags(flags);
    // A window that has no native handle yet is created later from the widget flags set just
    // above.
    if (windowHandle()) windowHandle()->setFlags(flags);
}

void FlightBarPanel::makeKey() {
    // The window refuses focus until setMapFocus(true) has lifted that flag, so that call has to
    // come first.
    if (mapFocus_) activateWindow();
}

void FlightBarPanel::showToast(const FlightBarGeometry::Rect& frame) {
    // A fade-out still running would dim and then hide the new toast. The opacity is set back to 1
    // because an earlier fade may have left it at 0.
    toastFade_->stop();
    toast_->setGeometry(toQt(frame));
    toast_->setWindowOpacity(1);
    toast_->show();
}

void FlightBarPanel::hideToast() {
    toastFade_->stop();
    toast_->hide();
}

void FlightBarPanel::fadeOutToast() {
    toastFade_->stop();
    // Each call connects hide() anew, so the connection of the previous fade is dropped first.
    toastFade_->disconnect();
    toastFade_->setStartValue(1.0);
    toastFade_->setEndValue(0.0);
    toastFade_->setDuration(reduceMotion() ? 0 : 180);
    connect(toastFade_, &QPropertyAnimation::finished, toast_, &QWidget::hide);
    toastFade_->start();
}

void FlightBarPanel::postWillHide() {
    if (onWillHide) onWillHide();
}

std::optional<double> FlightBarPanel::mapDistance() {
    // Without a shown map there is no distance to report, even though the pane still has a camera.
    if (!content_->mapShowing()) return std::nullopt;
    return content_->mapPane()->camera().distance;
}

void FlightBarPanel::setMapDistance(double metres) { content_->mapPane()->setDistance(metres); }

}  // namespace jovra
