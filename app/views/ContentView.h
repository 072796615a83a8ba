#pragma once

#include "tracking/AppState.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QMenuBar;
class QPushButton;
class QSlider;

namespace jovra {

class ConfidenceBar;
class SettingRow;
class StatusRow;

// The main window: header, account row, status card, the three tracking
// buttons, the settings, the notice and the help lines. It draws the state it
// is given and reports the user's commands through its actions.
class ContentView : public QWidget {
public:
    struct Actions {
        std::function<void()> startStop;
        std::function<void()> centerView;
        std::function<void()> togglePause;
        std::function<void()> openAccount;
        std::function<void(double)> setSensitivity;
        std::function<void(bool)> setLeanEnabled;
        std::function<void(bool)> setKeepOnTop;
        std::function<void()> onAppear;  // each time the window is shown
    };

    static constexpr int width = 380;
    static constexpr int height = 650;

    explicit ContentView(Actions actions, QWidget* parent = nullptr);

    void render(const AppState& state, bool hasAccountRecord);

    // For tests and the gallery: the widgets that carry state.
    // Fills the window's menu bar with the application's commands.
    void setMenus(const std::function<void(QMenuBar*)>& fill);
    QMenuBar* menuBar() const { return menuBar_; }
    QPushButton* accountButton() const { return account_; }
    QPushButton* primaryButton() const { return primary_; }
    QPushButton* centerButton() const { return center_; }
    QPushButton* pauseButton() const { return pause_; }
    StatusRow* cameraRow() const { return camera_; }
    StatusRow* faceRow() const { return face_; }
    StatusRow* xplaneRow() const { return xplane_; }
    ConfidenceBar* confidenceBar() const { return confidence_; }
    QLabel* sensitivityValue() const { return sensitivityValue_; }
    QSlider* sensitivitySlider() const { return slider_; }
    SettingRow* leanRow() const { return lean_; }
    SettingRow* keepOnTopRow() const { return keepOnTop_; }
    QLabel* noticeLabel() const { return notice_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitContent();

    Actions actions_;
    bool rendering_ = false;  // widget updates from render() are not user input
    QMenuBar* menuBar_;
    QHBoxLayout* header_;
    QPushButton* account_;
    StatusRow* camera_;
    StatusRow* face_;
    ConfidenceBar* confidence_;
    StatusRow* xplane_;
    QPushButton* primary_;
    QPushButton* center_;
    QPushButton* pause_;
    QLabel* sensitivityValue_;
    QSlider* slider_;
    SettingRow* lean_;
    SettingRow* keepOnTop_;
    QLabel* notice_;
};

}  // namespace jovra
