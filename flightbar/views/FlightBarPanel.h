#pragma once

#include "flightbar/FlightBarController.h"

#include <QWidget>

#include <functional>

class QPropertyAnimation;
class QScreen;

namespace jovra {

class FlightBarView;

// The floating bar window: frameless, a tool window that stays on top and takes no
// focus (except while the map is worked), floating at the top of the primary screen.
// It is the controller's window.
class FlightBarPanel : public QWidget, public FlightBarWindow {
public:
    explicit FlightBarPanel(FlightBarView* content);
    ~FlightBarPanel() override;

    // Clicks, scrolls and pinches on the panel, with whether they hit the shown map.
    std::function<void(bool overMap)> onPointerEvent;
    std::function<void()> onWillHide;
    QWidget* toast() const { return toast_; }

    // FlightBarWindow
    std::optional<FlightBarGeometry::ScreenMetrics> mainScreen() override;
    FlightBarGeometry::Rect frame() override;
    void setFrame(const FlightBarGeometry::Rect& frame, bool animated) override;
    void setLevel(int level, bool shadow) override;
    bool visible() override;
    bool reduceMotion() override;
    double mouseX() override;
    double mouseY() override;
    void fade(double alpha, std::function<void()> done) override;
    void setAlpha(double alpha) override;
    void orderFront() override;
    void orderOut() override;
    bool isKey() override;
    bool mapFocus() override;
    void setMapFocus(bool focus) override;
    void makeKey() override;
    void showToast(const FlightBarGeometry::Rect& frame) override;
    void hideToast() override;
    void fadeOutToast() override;
    void postWillHide() override;
    std::optional<double> mapDistance() override;
    void setMapDistance(double metres) override;

    // A rectangle on the primary screen in Qt's top-left coordinates, and back.
    QRect toQt(const FlightBarGeometry::Rect& r) const;
    FlightBarGeometry::Rect fromQt(const QRect& r) const;
    // Any screen's frame and area left by the desktop's panels, in those coordinates.
    FlightBarGeometry::ScreenMetrics metricsOf(const QScreen& screen) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double screenBottom() const;

    FlightBarView* content_;
    QWidget* toast_;
    QPropertyAnimation* frameAnimation_;
    QPropertyAnimation* fadeAnimation_;
    QPropertyAnimation* toastFade_;
    bool mapFocus_ = false;
};

}  // namespace jovra
