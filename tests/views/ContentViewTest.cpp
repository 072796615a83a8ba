#include "app/views/ContentView.h"

#include "app/MainWindowText.h"
#include "app/views/MainWindowParts.h"
#include "FocusRing.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVariant>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace jovra;

std::string text(const QLabel* l) { return l->text().toStdString(); }
std::string text(const QPushButton* b) { return b->text().toStdString(); }

class ContentViewTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }

    ContentView::Actions recording() {
        ContentView::Actions a;
        a.startStop = [this] { calls.push_back("startStop"); };
        a.centerView = [this] { calls.push_back("center"); };
        a.togglePause = [this] { calls.push_back("pause"); };
        a.openAccount = [this] { calls.push_back("account"); };
        a.setSensitivity = [this](double v) { calls.push_back("sensitivity " + std::to_string(v).substr(0, 4)); };
        a.setLeanEnabled = [this](bool on) { calls.push_back(on ? "lean on" : "lean off"); };
        a.setKeepOnTop = [this](bool on) { calls.push_back(on ? "top on" : "top off"); };
        return a;
    }
    std::vector<std::string> calls;
};

TEST_F(ContentViewTest, IdleWindowReadsIdleAndOnlyStartIsEnabled) {
    ContentView view(recording());
    view.render(AppState{}, false);
    EXPECT_EQ(view.windowTitle().toStdString(), "JOVRA Desktop");
    // At least the panel's size, grown where a text needs it: the subtitle is whole.
    view.show();
    EXPECT_GE(view.size().width(), 380);
    EXPECT_GE(view.size().height(), 650);
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text() == "Webcam head tracking") {
            EXPECT_GE(label->width(), label->sizeHint().width());
        }
    }
    EXPECT_EQ(text(view.cameraRow()->valueLabel()), "Off");
    EXPECT_EQ(text(view.faceRow()->valueLabel()), "\u2014");
    EXPECT_EQ(text(view.xplaneRow()->valueLabel()), "\u2014");
    EXPECT_EQ(view.confidenceBar()->fraction(), 0);
    EXPECT_EQ(view.confidenceBar()->color(), Palette::dim);
    EXPECT_EQ(text(view.primaryButton()), "Start Tracking");
    EXPECT_TRUE(view.primaryButton()->isEnabled());
    EXPECT_FALSE(view.centerButton()->isEnabled());
    EXPECT_FALSE(view.pauseButton()->isEnabled());
    EXPECT_EQ(text(view.accountButton()), "Sign In\u2026");
    EXPECT_EQ(text(view.sensitivityValue()), "1.00\u00D7");
    EXPECT_TRUE(view.noticeLabel()->isHidden());
    EXPECT_TRUE(calls.empty());  // drawing a state is not a user command
}

TEST_F(ContentViewTest, RunningCentredWindowShowsStateAndEnablesCommands) {
    ContentView view(recording());
    AppState s;
    s.isRunning = s.isCentered = s.isPaused = true;
    s.camera = CameraStatus::live("Cam");
    s.framesPerSecond = 29.5;
    s.face = FaceState::tracking;
    s.confidence = 0.599f;
    s.link = LinkState::connected;
    s.sensitivity = 1.5;
    s.leanEnabled = false;
    s.keepOnTop = true;
    s.notice = "No face in view. Look at the screen, then press Center View.";
    view.render(s, true);
    EXPECT_EQ(text(view.cameraRow()->valueLabel()), "Live \u00B7 30 fps");
    EXPECT_EQ(view.cameraRow()->dot()->color(), Palette::go);
    EXPECT_EQ(text(view.xplaneRow()->valueLabel()), "Connected \u00B7 paused");
    EXPECT_EQ(view.confidenceBar()->color(), Palette::warn);
    EXPECT_EQ(text(view.primaryButton()), "Stop Tracking");
    EXPECT_TRUE(view.centerButton()->isEnabled());
    EXPECT_EQ(text(view.pauseButton()), "Resume");
    EXPECT_TRUE(view.pauseButton()->isEnabled());
    EXPECT_EQ(text(view.accountButton()), "Account\u2026");
    EXPECT_EQ(view.sensitivitySlider()->value(), 20);
    EXPECT_FALSE(view.leanRow()->toggle()->isChecked());
    EXPECT_TRUE(view.keepOnTopRow()->toggle()->isChecked());
    EXPECT_FALSE(view.noticeLabel()->isHidden());
    EXPECT_EQ(text(view.noticeLabel()), *s.notice);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ContentViewTest, ControlsReportTheUsersCommands) {
    ContentView view(recording());
    AppState s;
    s.isRunning = s.isCentered = true;
    view.render(s, false);
    view.primaryButton()->click();
    view.centerButton()->click();
    view.pauseButton()->click();
    view.accountButton()->click();
    view.sensitivitySlider()->setValue(30);
    view.leanRow()->toggle()->click();
    view.keepOnTopRow()->toggle()->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"startStop", "center", "pause", "account", "sensitivity 2.00",
                                               "lean off", "top on"}));
}

// A screen reader reads the slider as the multiplier shown above it, with as many
// decimals as a step has, and sets it in the same numbers; never in the slider's own steps.
TEST_F(ContentViewTest, SensitivityReadsAsTheMultiplierShown) {
    ContentView view(recording());
    AppState s;
    s.sensitivity = 1.5;
    view.render(s, false);
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(view.sensitivitySlider());
    ASSERT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name), "Sensitivity");
    EXPECT_EQ(slider->text(QAccessible::Value).toStdString(), text(view.sensitivityValue()));
    EXPECT_EQ(slider->text(QAccessible::Value).toStdString(), "1.50\u00D7");
    QAccessibleValueInterface* value = slider->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 2.0);
    EXPECT_NEAR(value->minimumStepSize().toDouble(), 0.05, 1e-9);
    value->setCurrentValue(0.75);
    EXPECT_EQ(view.sensitivitySlider()->value(), 5);
    EXPECT_EQ(calls, std::vector<std::string>{"sensitivity 0.75"});
}

// A value set from outside that is not a number leaves the slider, and the setting it
// stores, as they were; a number beyond either end is held at that end.
TEST_F(ContentViewTest, SensitivitySetToANonNumberStaysAndBeyondTheEndsIsClamped) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        QVariant value;
        int slider;  // where the slider then stands, from 1.50 at 20
        std::vector<std::string> stored;
    } cases[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 20, {}},
        {"+inf", inf, 20, {}},
        {"-inf", -inf, 20, {}},
        {"a word", QString("fast"), 20, {}},
        {"nothing", QVariant(), 20, {}},
        {"5.0", 5.0, MainWindowText::sliderSteps, {"sensitivity 2.00"}},
        {"0.1", 0.1, 0, {"sensitivity 0.50"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        ContentView view(recording());
        AppState s;
        s.sensitivity = 1.5;
        view.render(s, false);
        QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(view.sensitivitySlider());
        slider->valueInterface()->setCurrentValue(c.value);
        EXPECT_EQ(view.sensitivitySlider()->value(), c.slider) << c.name;
        EXPECT_EQ(calls, c.stored) << c.name;
    }
}

// Every control the keyboard reaches shows its focus in the accent: the buttons
// (the accent-filled Start button in the light tint), the slider and the switches.
TEST_F(ContentViewTest, KeyboardFocusIsVisibleOnEveryControl) {
    ContentView view(recording());
    AppState s;
    s.isRunning = s.isCentered = true;
    for (bool running : {false, true}) {
        s.isRunning = running;
        view.render(s, false);
        view.show();
        std::vector<std::pair<const char*, QWidget*>> controls{{"primary", view.primaryButton()}};
        if (running) {
            controls.insert(controls.end(), {{"account", view.accountButton()},
                                             {"center", view.centerButton()},
                                             {"pause", view.pauseButton()},
                                             {"slider", view.sensitivitySlider()},
                                             {"lean", view.leanRow()->toggle()},
                                             {"keep on top", view.keepOnTopRow()->toggle()}});
        }
        for (auto [name, control] : controls) {
            EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0) << name;
            EXPECT_GE(focusRingPixels(control), 20) << name << (running ? " running" : " idle");
        }
    }
}

}  // namespace
namespace {

// A long status value with a notice below: the window grows so every wrapped line shows.
TEST_F(ContentViewTest, WrappedTextsGetTheirFullHeight) {
    ContentView view(recording());
    jovra::AppState s;
    s.isRunning = true;
    s.camera = jovra::CameraStatus::live("Integrated Camera");
    s.notice = "Sit as you fly, look at the screen, then press Center View.";
    view.render(s, false);
    view.show();
    QApplication::processEvents();
    QLabel* value = view.xplaneRow()->valueLabel();
    EXPECT_EQ(text(value), "Press Center View to connect");
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->isVisible() && label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
}

}  // namespace
